// tyld-render: the viewer's pages for scripts and batch printing, without a display.
#include <QApplication>

#include <cstdlib>
#include <string>
#include <iostream>
#include <vector>

#include "pages/shared_state.h"
#include "platform/fonts.h"
#include "platform/process.h"
#include "platform/translations.h"
#include "render/render_batch.h"
#include "render/render_job.h"

int main(int argc, char** argv) {
  tyld::platform::UseHeadlessDefaults();
  // Pages go to standard output byte for byte; messages reach a console readably.
  tyld::platform::UseBinaryStandardStreams();
  tyld::platform::UseConsoleMessages(std::cerr);
  const std::vector<std::string> programArgs = tyld::platform::ProgramArguments(argc, argv);
  QApplication app(argc, argv);
  tyld::platform::InstallQtTranslations();
  tyld::platform::InstallFontSubstitutions();
  std::vector<std::string> args(programArgs.begin() + (programArgs.empty() ? 0 : 1), programArgs.end());
  const tyld::render::ParseResult parsed = tyld::render::ParseRenderArguments(args);
  if (parsed.help || parsed.version) {
    tyld::platform::UseConsoleMessages(std::cout);
    std::cout << (parsed.help ? tyld::render::UsageText(tyld::render::JapaneseLocale()) : tyld::render::VersionText());
    return 0;
  }
  if (!parsed.options) {
    std::cerr << "tyld-render: " << parsed.error << "\n" << tyld::render::UsageText(tyld::render::JapaneseLocale());
    return tyld::render::kUsageError;
  }
  // tyld-render's own set of what the viewer's application object owns; it never writes the
  // settings file, searches or shows a printing notice.
  tyld::pages::SharedState shared;
  int code = tyld::render::RunRenderBatch(*parsed.options, shared.workspace, std::cin, std::cout, std::cerr);
  // Text that did not reach the standard output is a failure, whatever stage found it.
  if (!std::cout.flush() && code != tyld::render::kNotWritable) {
    std::cerr << "tyld-render: cannot write the standard output\n";
    code = tyld::render::kNotWritable;
  }
  // Everything is written; giving hundreds of megabytes back page by page would only
  // delay the exit.
  std::cerr.flush();
  std::_Exit(code);
}
