#pragma once
// TLForm: the twin base form of the cheque layout designer. Besides what TSForm gives, it takes
// its captions from the translation workbook "lang/<form class>.xls" under the working directory
// when that file exists: a row whose Name column equals a control's objectName gives the
// control its Caption column (the form's own row, Name = the class name with or without its
// leading "T", gives the window title). A workbook named after the form's objectName is first
// renamed to the class name. The workbook is only read, never written; a workbook that cannot be
// read is ignored and the screen keeps its designed captions.
//
// A screen calls TranslateForm() at the end of its constructor, once its controls exist (if it
// does not, the translation runs just before the screen is first shown).

#include "shell/TSForm.h"

class TLForm : public TSForm {
    Q_OBJECT
public:
    explicit TLForm(QWidget* owner = nullptr);

    void TranslateForm();
    // The reason the workbook was not applied ("" when it was, or when there is none).
    QString translationError() const { return m_translationError; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_translated = false;
    QString m_translationError;
};
