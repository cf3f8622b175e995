#include "shell/ScreenFactory.h"

#include <algorithm>

namespace lumora {

ScreenFactory& ScreenFactory::instance()
{
    static ScreenFactory factory;
    return factory;
}

void ScreenFactory::registerScreen(const QString& name, Opener opener)
{
    if (opener)
        openers_.insert(name, std::move(opener));
    else
        openers_.remove(name);
}


void ScreenFactory::clear()
{
    openers_.clear();
    extensions_.clear();
}

bool ScreenFactory::has(const QString& name) const { return openers_.contains(name); }

bool ScreenFactory::open(const QString& name, QWidget* owner) const
{
    const auto it = openers_.constFind(name);
    if (it == openers_.constEnd()) return false;
    // Copy: an opener may re-register screens while it runs.
    const Opener opener = it.value();
    opener(owner);
    return true;
}

QStringList ScreenFactory::names() const
{
    QStringList list = openers_.keys();
    std::sort(list.begin(), list.end());
    return list;
}

void ScreenFactory::registerExtension(extensions::Name name, Opener handler)
{
    if (handler)
        extensions_.insert(QString::fromUtf8(name.text), std::move(handler));
    else
        extensions_.remove(QString::fromUtf8(name.text));
}

void ScreenFactory::unregisterExtension(extensions::Name name) { extensions_.remove(QString::fromUtf8(name.text)); }

bool ScreenFactory::has(extensions::Name name) const { return extensions_.contains(QString::fromUtf8(name.text)); }

bool ScreenFactory::run(extensions::Name name, QWidget* screen) const
{
    const auto it = extensions_.constFind(QString::fromUtf8(name.text));
    if (it == extensions_.constEnd()) return false;
    const Opener handler = it.value();
    handler(screen);
    return true;
}

ScreenRegistration::ScreenRegistration(const char* name, ScreenFactory::Opener opener)
{
    ScreenFactory::instance().registerScreen(QString::fromUtf8(name), std::move(opener));
}

ExtensionRegistration::ExtensionRegistration(extensions::Name name, ScreenFactory::Opener handler)
{
    ScreenFactory::instance().registerExtension(name, std::move(handler));
}

} // namespace lumora
