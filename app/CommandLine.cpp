/*
 * Reads the program's arguments, checks them and hands over to the chosen command. RunCommandLine
 * sends prefs to its own hand-written reader and leaves the other commands to CLI11, whose options
 * write into local variables that are read after parsing. For play and run, MakeHostOptions turns
 * the shared options into host options and checks both folders before a game starts. Bad usage
 * gives exit code 2, and otherwise the command's own result is returned.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/ContentCheck.h"
#include "app/Host.h"
#include "app/PlayFrontEnd.h"
#include "app/PrefsTool.h"
#include "app/SessionRunner.h"
#include "app/Warp.h"
#include "app/WindowPlay.h"
#include "device/window/GameWindow.h"
#include "engine/AppInfo.h"
#include "engine/FilePreferences.h"
#include "engine/Log.h"

namespace {

// An empty data value means that none was given; MakeHostOptions then uses the default data
// directory.
struct CommonOptions {
  std::string content = SN_DEFAULT_CONTENT;
  std::string data;
  std::string platform = "android";
};

// CLI11 keeps references to these members and fills them during parsing, so the options object
// must outlive the parse. Each command passes its own object, which keeps the values of play and
// run apart.
void AddCommon(CLI::App& command, CommonOptions& options) {
  command.add_option("--content", options.content, "content folder (read only)");
  command.add_option("--data", options.data, "data directory for saves and settings");
  command.add_option("--platform", options.platform, "android, ios, editor or desktop");
}

// The content folder holds the game's sheet and scenario files.
bool CheckContentFolder(const std::filesystem::path& content) {
  // The error_code overloads report a failed look-up instead of throwing, so a path that cannot be
  // examined ends in a message too.
  std::error_code ec;
  const char* problem = nullptr;
  // Tested from general to specific, so the message names the first thing that is wrong: missing,
  // then not a folder, then without the expected files.
  if (!std::filesystem::exists(content, ec)) problem = "does not exist";
  else if (!std::filesystem::is_directory(content, ec)) problem = "is not a folder";
  else if (!std::filesystem::is_regular_file(content / "params" / "Params.tsv", ec) ||
           !std::filesystem::is_directory(content / "scenario", ec))
    problem = "holds no game content (params/Params.tsv and scenario/)";
  if (!problem) return true;
  std::cerr << "starnotes: --content " << content.string() << " " << problem << "\n";
  return false;
}

// The data directory is a folder the game can write in (made when missing).
bool CheckDataFolder(const std::filesystem::path& data) {
  std::error_code ec;
  if (std::filesystem::exists(data, ec) && !std::filesystem::is_directory(data, ec)) {
    std::cerr << "starnotes: --data " << data.string() << " is a file, not a folder\n";
    return false;
  }
  // An existing folder is no error here, so the same call serves first and later starts.
  if (std::filesystem::create_directories(data, ec); ec) {
    std::cerr << "starnotes: cannot make the data folder " << data.string() << ": " << ec.message() << "\n";
    return false;
  }
  // Creating a real file shows whether writing works, which permission bits alone may not, for
  // instance on a read-only file system. mkstemp overwrites the X characters in place, so it needs
  // a mutable buffer, and the finished name is used for the removal below.
  std::string probe = (data / ".write-probe-XXXXXX").string();
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) {
    std::cerr << "starnotes: cannot write in the data folder " << data.string() << ": " << std::strerror(errno) << "\n";
    return false;
  }
  ::close(fd);
  std::filesystem::remove(probe, ec);
  return true;
}

// The platform is judged first and the content folder before the data folder. As && stops at the
// first failure, a mistyped platform or content path does not create a data folder.
bool MakeHostOptions(const CommonOptions& common, app::TimeSource time, app::HostOptions& out) {
  auto platform = engine::ParseRuntimePlatform(common.platform);
  if (!platform) {
    std::cerr << "starnotes: unknown platform '" << common.platform << "' (android, ios, editor or desktop)\n";
    return false;
  }
  out.content = common.content;
  out.data = common.data.empty() ? app::DefaultDataDirectory() : std::filesystem::path(common.data);
  out.platform = *platform;
  out.time = time;
  return CheckContentFolder(out.content) && CheckDataFolder(out.data);
}

// At a terminal the player plays; otherwise the bundled demo session plays and its transcript
// is printed, so `make play` shows the game anywhere.
enum class FrontEnd { Any, Window, Terminal };

// Tries window, then terminal, then the demo. FrontEnd::Terminal rules out the window but does not
// force a terminal: with standard input piped, the demo runs. The label and the record file are
// used by the first two.
int Play(const CommonOptions& common, const std::string& label, const std::string& record, FrontEnd frontEnd,
         std::pair<int, int> size) {
  if (frontEnd == FrontEnd::Window || (frontEnd == FrontEnd::Any && app::DisplayAvailable())) {
    app::HostOptions options;
    if (!MakeHostOptions(common, app::TimeSource::System, options)) return 2;
    app::WindowPlayOptions play;
    play.width = size.first;
    play.height = size.second;
    play.label = label;
    play.record = record;
    return app::PlayInWindow(options, play, std::cout, std::cerr);
  }
  if (::isatty(STDIN_FILENO)) {
    app::HostOptions options;
    if (!MakeHostOptions(common, app::TimeSource::System, options)) return 2;
    return app::PlayInTerminal(options, std::cin, std::cout, label, record);
  }
  // Virtual time here, unlike the two branches above, which run on the system clock.
  app::HostOptions options;
  if (!MakeHostOptions(common, app::TimeSource::Virtual, options)) return 2;
  // The demo starts afresh in a folder of its own, never over the player's saves.
  options.data /= "demo-session";
  std::error_code ec;
  std::filesystem::remove_all(options.data, ec);
  return app::RunSessionScript(options.content / "sessions" / "demo.session", options, std::cout, std::cerr);
}

// `prefs [--data DIR] WORDS...`, read by hand: the tool's values may begin with "-" ("-x",
// "-Infinity"), which an option parser takes for options. The first "--" only ends the options.
int Prefs(std::vector<std::string> words) {
  // Options are taken from the front, and the first other word ends them. "--data d set T K -x"
  // uses up two words and leaves "set T K -x" for the tool, so the value -x is not mistaken for an
  // option.
  std::string data;
  size_t used = 0;
  while (used < words.size()) {
    // A final "--data" with no folder after it fails this test and is left among the tool's words.
    if (words[used] == "--data" && used + 1 < words.size()) {
      data = words[used + 1];
      used += 2;
    } else if (words[used].starts_with("--data=")) {
      data = words[used].substr(7);
      ++used;
    } else {
      break;
    }
  }
  words.erase(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(used));
  if (const auto dashes = std::find(words.begin(), words.end(), "--"); dashes != words.end()) words.erase(dashes);
  const std::filesystem::path dir = data.empty() ? app::DefaultDataDirectory() : std::filesystem::path(data);
  // Before the preferences are read, so a damaged file is reported.
  auto sink = engine::Log::AddSink(std::make_shared<engine::StderrLogSink>(engine::LogLevel::Warning));
  engine::FilePreferences preferences(dir / "preferences.json");
  return app::RunPrefsTool(words, dir, preferences, std::cout, std::cerr);
}

}  // namespace

namespace app {

int RunCommandLine(int argc, const char* const* argv) {
  // Gives an empty view past the last argument, so the tests on words 1 and 2 need no count check.
  const auto word = [&](int i) { return i < argc ? std::string_view(argv[i]) : std::string_view(); };
  // Done before CLI11 sees the arguments, so it cannot reject values that begin with "-". A
  // request for help falls through to the CLI11 definition of prefs below.
  if (word(1) == "prefs" && word(2) != "--help" && word(2) != "-h")
    return Prefs(std::vector<std::string>(argv + 2, argv + argc));

  CLI::App cli{"starnotes: the game core on the desktop"};
  cli.require_subcommand(1);
  cli.name("starnotes");
  cli.set_version_flag("--version", "starnotes " + engine::AppInfo{}.versionText);

  // The variables from here on are bound to options by reference, so they stay in this function's
  // scope until the results have been read.
  CommonOptions playOptions;
  auto* play = cli.add_subcommand("play", "play the game");
  AddCommon(*play, playOptions);
  std::string playLabel;
  play->add_option("--label", playLabel, "start at this scenario label (at a terminal)");
  std::string playWarp;
  play->add_option("--warp", playWarp, "start at the row of FILE:LINE (at a terminal)")->excludes("--label");
  std::string playRecord;
  play->add_option("--record", playRecord, "write what the player does as a session script");
  bool playWindow = false;
  bool playTerminal = false;
  std::string playSize = "540x960";
  play->add_flag("--window", playWindow, "play in a window (the default when a display is set)");
  play->add_flag("--terminal", playTerminal, "play in the terminal")->excludes("--window");
  play->add_option("--size", playSize, "the window's size in pixels, WxH");

  CommonOptions runOptions;
  std::string script;
  bool fresh = false;
  app::SessionOptions session;
  auto* run = cli.add_subcommand("run", "play a session script headless on virtual time");
  run->add_option("SCRIPT", script, "session script")->required();
  run->add_flag("--fresh", fresh, "start from an empty data directory");
  run->add_flag("--strict", session.strict, "fail on any error the game logs that no expect log claims");
  run->add_flag("--quiet", session.quiet, "leave log and analytics lines out of the transcript");
  run->add_flag("--stamps", session.stamps, "start every transcript line with the frame number and the clock");
  std::string runSize = "540x960";
  run->add_flag("--window", session.window, "click, key and screenshot play against a real window");
  run->add_option("--size", runSize, "the size of the window the script plays against, WxH");
  AddCommon(*run, runOptions);

  // Listed for the help text; its words are read by Prefs.
  std::string prefsData;
  std::vector<std::string> prefsArgs;
  auto* prefs = cli.add_subcommand("prefs", "inspect and repair the save store of a data directory");
  prefs->add_option("--data", prefsData, "data directory");
  prefs->add_option("ARGS", prefsArgs, "show | get TYPE KEY | set TYPE KEY VALUE | check | repair");

  std::string checkContent = SN_DEFAULT_CONTENT;
  auto* check = cli.add_subcommand("check", "load the content as the game does and list every problem");
  check->add_option("--content", checkContent, "content folder (read only)");

  // Without a command, the commands there are; a word that names none, said plainly.
  if (argc < 2) {
    std::cerr << cli.help();
    return 2;
  }
  // With a filter, get_subcommands looks through the defined commands; without one it would return
  // those already parsed, which is none at this point.
  const auto isCommand = [&cli](std::string_view name) {
    const auto commands = cli.get_subcommands([](const CLI::App*) { return true; });
    return std::any_of(commands.begin(), commands.end(), [&](const CLI::App* c) { return c->get_name() == name; });
  };
  // Words that begin with "-" are left to CLI11, which knows --help and --version.
  if (!word(1).starts_with("-") && !isCommand(word(1))) {
    std::cerr << "starnotes: unknown command '" << word(1) << "'; the commands are play, run, check and prefs"
              << " (starnotes --help says more)\n";
    return 2;
  }

  // CLI11 also reports --help and --version by throwing, with exit code 0. exit prints the text
  // that belongs to the exception; its various error codes are folded into 2, the code for a usage
  // error.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e) == 0 ? 0 : 2;
  }

  if (play->parsed()) {
    // Checked before any window or host exists, so a malformed warp fails at once with a clear
    // message.
    if (!playWarp.empty() && !app::ParseWarp(playWarp)) {
      std::cerr << "starnotes: --warp " << playWarp << " is not FILE:LINE\n";
      return 2;
    }
    const auto size = device::window::ParseWindowSize(playSize);
    if (!size) {
      std::cerr << "starnotes: --size " << playSize << " is not WxH (such as 540x960)\n";
      return 2;
    }
    // A warp travels in the label argument. The two options exclude each other, so a given label
    // is not silently lost. --window and --terminal exclude each other too, which makes the order
    // of this choice harmless.
    return Play(playOptions, playWarp.empty() ? playLabel : playWarp, playRecord,
                playWindow ? FrontEnd::Window : playTerminal ? FrontEnd::Terminal : FrontEnd::Any, *size);
  }
  if (check->parsed()) return RunContentCheck(checkContent, std::cout, std::cerr);
  if (run->parsed()) {
    // The size is checked even without --window, so a malformed one ends the run either way.
    const auto size = device::window::ParseWindowSize(runSize);
    if (!size) {
      std::cerr << "starnotes: --size " << runSize << " is not WxH (such as 540x960)\n";
      return 2;
    }
    session.windowWidth = size->first;
    session.windowHeight = size->second;
    session.endsProcess = true;
    app::HostOptions options;
    // Checked before --fresh empties the folder: a file given as --data is never removed.
    if (!MakeHostOptions(runOptions, app::TimeSource::Virtual, options)) return 2;
    // A failure to empty the folder is ignored, and the session then runs with whatever is left in
    // it.
    if (fresh) {
      std::error_code ec;
      std::filesystem::remove_all(options.data, ec);
    }
    return app::RunSessionScript(script, options, std::cout, std::cerr, session);
  }
  // play, check and run have returned by now; anything else that gets through the parser counts as
  // a usage error.
  return 2;
}

}  // namespace app
