/*
 * Sends font questions to one replaceable global chooser, which is the Qt dialog until another is
 * installed and again after a null install.
 */
#include "shell/FontChooser.h"

#include <QFontDialog>

namespace {
class DialogFontChooser : public FontChooser {
public:
    std::optional<Choice> chooseFont(QWidget* parent, const Choice& initial) override
    {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, initial.font, parent);
        if (!ok) return std::nullopt;
        // The dialog asks for no colour, so the initial one is handed back.
        return Choice{f, initial.color};
    }
};
DialogFontChooser g_dialogFontChooser;
FontChooser* g_fontChooser = &g_dialogFontChooser;
} // namespace

FontChooser& FontChooser::current() { return *g_fontChooser; }

FontChooser* FontChooser::install(FontChooser* chooser)
{
    FontChooser* old = g_fontChooser;
    g_fontChooser = chooser ? chooser : &g_dialogFontChooser;
    return old;
}
