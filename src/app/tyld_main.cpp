// The viewer: start-up sequence of the one application object.
#include <QApplication>
#include <string>
#include <vector>

#include "app/application.h"
#include "platform/process.h"
#include "platform/translations.h"

int main(int argc, char** argv) {
  // In UTF-8 on every system, so that a file named in any language opens.
  const std::vector<std::string> args = tyld::platform::ProgramArguments(argc, argv);
  std::vector<const char*> argPointers;
  for (const std::string& a : args) argPointers.push_back(a.c_str());
  QApplication qapp(argc, argv);
  // The desktop entry's name: a Wayland compositor finds the entry's icon by it.
  QGuiApplication::setDesktopFileName(QStringLiteral("jp.tyld.Tyld"));
  tyld::platform::InstallQtTranslations();
  tyld::app::Application app;
  if (!app.InitInstance(static_cast<int>(argPointers.size()), argPointers.data())) return 1;
  return QApplication::exec();
}
