// Switching the locale at run time: a window whose labels re-read S on the change signal
// shows the new texts at once, without being rebuilt.
#include "app/l10n/c_format.h"
#include "app/l10n/locale_notifier.h"
#include "app/l10n/s.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include "l10n/qstring_print.h"

#include <gtest/gtest.h>

namespace {

class TextWindow : public QWidget {
 public:
  TextWindow() {
    auto* layout = new QVBoxLayout(this);
    for (QLabel* l : {&title_, &button_, &search_, &tool_}) layout->addWidget(l);
    QObject::connect(S::notifier(), &LocaleNotifier::localeChanged, this, [this] { retranslate(); });
    retranslate();
  }
  void retranslate() {
    const S s = S::of(this);
    title_.setText(s.changeLanguage());
    button_.setText(s.ok());
    search_.setText(cformat(s.quoteSearchTip(), 2, "AU"));
    tool_.setText(messageByKey(QStringLiteral("graphical1")));
  }
  QStringList texts() const { return {button_.text(), search_.text(), tool_.text()}; }

 private:
  QLabel title_, button_, search_, tool_;
};

TEST(L10nLiveSwitch, LabelsFollowTheLocale) {
  int argc = 1;
  char name[] = "test_l10n";
  char* argv[] = {name};
  QApplication app(argc, argv);
  S::load(QStringLiteral("zh_CN"));
  TextWindow window;
  window.show();
  EXPECT_EQ(window.texts(), QStringList({"确定", "共搜索2个“AU”相关结果", "水平线"}));
  S::load(QStringLiteral("en"));
  EXPECT_EQ(window.texts(), QStringList({"OK", "Search count 2 To “AU”", "Horizontal Line"}));
  S::load(QStringLiteral("zh_TW"));
  EXPECT_EQ(window.texts(), QStringList({"確定", "共搜索2個“AU”相關結果", "水平線"}));
  // A window made after the switch starts in the current locale.
  TextWindow late;
  EXPECT_EQ(late.texts(), window.texts());
}

}  // namespace
