// tmxdump as a shell runs it: what it prints, what it says on standard error and how it exits.
#include "ForkedChild.h"
#include "ScratchDir.h"
#include "engine/nodes/VLTMXTestSupport.h"
#include "support/DamagedFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <spawn.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tmxtest;

namespace {

struct DumpRun {
    ChildEnd end;
    std::string out;
    std::string err;
};

std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string write(const ScratchDir& dir, const std::string& name, const std::string& text) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
}

DumpRun tmxdump(const ScratchDir& dir, std::initializer_list<std::string> files) {
    std::vector<std::string> words{WAKELOOP_TMXDUMP};
    words.insert(words.end(), files.begin(), files.end());
    const std::vector<char*> argv = execList(words);
    const std::string out = (dir / "out.txt").string(), err = (dir / "err.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    DumpRun run;
    if (failed != 0) {
        ADD_FAILURE() << "tmxdump did not start: " << argv[0];
        return run;
    }
    run.end = waitForChild(pid);
    run.out = readText(out);
    run.err = readText(err);
    return run;
}

// The lines of standard error that do not start with the tool's own name, as a line of the game's log
// ("wakeloop error: ...") would not. Only a line's start tells: the files named in it may stand anywhere,
// in a folder whose path holds the game's name too.
std::vector<std::string> linesNotOfTheTool(const std::string& err) {
    std::vector<std::string> others;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("tmxdump ", 0) != 0)
            others.push_back(line);
    return others;
}

const std::vector<std::uint32_t> kGood = {1, 2, 0, 3};

std::string goodMap() {
    return map(layer("good", 2, 2, data(kGood, "zlib")), 2, 2);
}

TEST(TmxdumpCommand, AWholeMapIsPrintedAndExitsWithZero) {
    ScratchDir dir;
    const DumpRun run = tmxdump(dir, {write(dir, "harbour.tmx", goodMap())});
    EXPECT_TRUE(run.end.exited);
    EXPECT_EQ(run.end.status, 0) << run.err;
    EXPECT_NE(run.out.find("layer \"good\" 2x2 visible opacity 255 offset (0,0), 3 tiles\n  1 2\n  . 3\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.err, "");
}

// A layer whose cells cannot be read stays empty and the rest of the map is read, as in the game; the tool
// still prints what it read, and exits with 1 after a line that names the file and the layer.
TEST(TmxdumpCommand, AMapNotReadWholeIsPrintedAndExitsWithOneNamingItsFileAndLayer) {
    const struct {
        const char* what;
        std::string layer;
    } cases[] = {
        {"not inflatable",
         layer("bad", 2, 2, "<data encoding=\"base64\" compression=\"zlib\">AAAAAAAA</data>")},
        {"inflates short", layer("bad", 2, 2, data({1, 2, 3}, "zlib"))},
        {"wrong length", layer("bad", 2, 2, data({1, 2, 3, 4, 5}))},
        {"unknown compression",
         layer("bad", 2, 2,
               "<data encoding=\"base64\" compression=\"zstd\">" + base64(littleEndian(kGood)) + "</data>")},
        {"csv", layer("bad", 2, 2, "<data encoding=\"csv\">1,2,0,3</data>")},
        {"too many cells", layer("bad", 100000, 100000, data({1}, "zlib"))},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        const std::string whole = write(dir, "whole.tmx", goodMap());
        const std::string damaged =
            write(dir, "wakeloop-damaged.tmx", map(c.layer + layer("good", 2, 2, data(kGood, "zlib")), 2, 2));
        const DumpRun run = tmxdump(dir, {whole, damaged});
        EXPECT_TRUE(run.end.exited) << c.what;
        EXPECT_EQ(run.end.status, 1) << c.what << "\n" << run.err;
        EXPECT_NE(run.out.find("== " + damaged + "\n"), std::string::npos) << c.what << "\n" << run.out;
        EXPECT_NE(run.out.find("layer \"good\" 2x2 visible opacity 255 offset (0,0), 3 tiles\n  1 2\n  . 3\n",
                               run.out.find("== " + damaged)),
                  std::string::npos)
            << c.what << "\n"
            << run.out;
        EXPECT_NE(run.err.find("tmxdump error: " + damaged + ": not read whole: layer 'bad' stays empty\n"),
                  std::string::npos)
            << c.what << "\n"
            << run.err;
        EXPECT_EQ(linesNotOfTheTool(run.err), std::vector<std::string>{}) << c.what;
        EXPECT_EQ(run.err.find(whole), std::string::npos) << c.what << "\n" << run.err;
    }
}

TEST(TmxdumpCommand, AFileThatIsNoMapExitsWithOneUnderTheToolsName) {
    for (const Damage damage : {Damage::RandomBytes, Damage::CutShort, Damage::Huge}) {
        ScratchDir dir;
        const std::string file = write(dir, "wakeloop-sunset1.tmx", goodMap());
        damageFile(file, damage);
        const DumpRun run = tmxdump(dir, {file});
        EXPECT_TRUE(run.end.exited) << damageName(damage);
        EXPECT_EQ(run.end.status, 1) << damageName(damage) << "\n" << run.err;
        EXPECT_NE(run.err.find("tmxdump error: " + file + ": not read\n"), std::string::npos)
            << damageName(damage) << "\n"
            << run.err;
        EXPECT_EQ(linesNotOfTheTool(run.err), std::vector<std::string>{}) << damageName(damage);
    }
}

} // namespace
