#include "app/l10n/language_setting.h"

#include "app/core/global.h"
#include "app/core/setting_data.h"
#include "app/l10n/s.h"

#include <QtCore/QLocale>

namespace l10n {

void connectLanguageSetting()
{
    SettingData::Hooks hooks;
    hooks.loadLanguage = [](int index, std::function<void()> done) {
        const QList<QLocale>& locales = Global::localeList();
        // An index from an old or damaged settings file keeps the default, simplified Chinese.
        const QLocale& locale = index >= 0 && index < locales.size() ? locales.at(index) : locales.at(1);
        S::load(locale.name());
        if (done)
            done();
    };
    SettingData::setHooks(std::move(hooks));
}

} // namespace l10n
