#pragma once
// The font dialog of the layout screens, behind a small service that tests answer (ScopedService).

#include <QColor>
#include <QFont>
#include <QList>
#include <optional>

class QWidget;

class FontChooser {
public:
    struct Choice {
        QFont font;
        QColor color;
    };
    virtual ~FontChooser() = default;
    // The chosen font and colour, starting from `initial`; nothing when cancelled.
    virtual std::optional<Choice> chooseFont(QWidget* parent, const Choice& initial) = 0;

    static FontChooser& current();
    static FontChooser* install(FontChooser* chooser); // nullptr: the Qt font dialog
};

// Answers from a queue (cancelled when it runs dry) and records every starting font.
class ScriptedFontChooser : public FontChooser {
public:
    QList<std::optional<Choice>> answers;
    QList<Choice> asked;
    std::optional<Choice> chooseFont(QWidget*, const Choice& initial) override
    {
        asked << initial;
        return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    }
};
