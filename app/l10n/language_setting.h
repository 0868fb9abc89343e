#pragma once
// Ties the "language" setting to the loaded texts: a change of the setting (or the settings
// loaded at start) makes the chosen locale current, after which the settings post
// "setLanguage" and every screen rebuilds with the new texts.

namespace l10n {

// Installs the settings' language hook; call once per window process at start.
void connectLanguageSetting();

} // namespace l10n
