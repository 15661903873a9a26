// The two folder searches: the entry's search for the data folder and the game object's search
// for the program and data folders, over folder trees of the test's own with the volume roots
// passed in.
#include "game/FolderSearch.h"

#include "game/DataFolder.h"
#include "support/Capture.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace fs = std::filesystem;
using zeltest::StdoutCapture;
using zeltest::TempDir;

namespace {

// The three labels share the prefix "directory:". kWrong differs from the other two from the
// eleventh character on, so a case built with it fails on the folder's name and not on the prefix.
// The data label matches on its first nineteen characters, and kProgram holds the letters XXX
// literally, not a version number.
constexpr const char* kData = "directory:zelNoDelete\n";
constexpr const char* kProgram = "directory:zelvaneXXX\n";
constexpr const char* kWrong = "directory:somethingElse\n";

// A tree: "work/" is the working folder (a program folder when it holds a label), "work/../"
// its parent, and "media/" and "run/" two roots of removable volumes. Files are given relative
// to the tree; "@" in an expected line stands for the tree's path.
struct Tree {
    // The "work" folder is made before the files, so a test can change into it even when its case
    // puts nothing there. The other folders exist only when a file name calls for them: a case
    // with no "media/" entry searches a media root that is not there.
    explicit Tree(const std::map<std::string, std::string>& files) {
        fs::create_directories(dir.path() / "work");
        for (const auto& [name, content] : files) {
            if (content == "<folder>") {
                fs::create_directories(dir.path() / name);
            } else {
                dir.write(name, content);
            }
        }
    }
    // The order of this list is the order of the search. "missing/" comes first and no case
    // creates it, so a search has to get past an absent root before it reaches a volume. The roots
    // end in a slash and are absolute, which is why folders found on volumes are expected as
    // "@/media/..." while the entry's sibling answer is the relative "../zelNoDelete/".
    std::vector<std::string> roots() const {
        return {dir.file("missing/"), dir.file("media/"), dir.file("run/")};
    }
    // Replaces each "@" in turn, so one expected text may name several folders of the tree. With
    // the tree at /tmp/t, "@/media/ and @/run/" becomes "/tmp/t/media/ and /tmp/t/run/". Text
    // without an "@" comes back unchanged, so relative and empty expectations can pass through
    // here as well.
    std::string expand(const std::string& text) const {
        std::string out = text;
        for (std::size_t at = out.find('@'); at != std::string::npos; at = out.find('@', at)) {
            out.replace(at, 1, dir.path().string());
        }
        return out;
    }
    TempDir dir;
};

// One row of the entry search's table. The name becomes part of the test's name, so it must be
// unique in the table and made of letters and digits. Both lines and folder go through
// Tree::expand before they are compared; an empty folder means that the search answers none.
struct DataCase {
    const char* name;
    std::map<std::string, std::string> files;
    const char* lines;
    const char* folder;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DataCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const DataCase& c, std::ostream* os) {
    *os << c.name;
}

class EntrySearch : public testing::TestWithParam<DataCase> {};

// The order of the locals matters. The tree must exist before the working folder can move into it,
// and the capture must be open before the search prints. The tree is declared first and so is
// destroyed last, after the working folder object that stands inside it.
TEST_P(EntrySearch, PrintsItsLinesAndAnswersTheFolder) {
    const DataCase& c = GetParam();
    Tree tree(c.files);
    zeltest::ScopedCwd cwd(tree.dir.path() / "work");
    StdoutCapture capture;
    const std::string folder = findDataFolder(tree.roots());
    // The whole output is compared, so an extra line fails the case just as a missing one does.
    EXPECT_EQ(capture.text(), tree.expand(c.lines));
    EXPECT_EQ(folder, tree.expand(c.folder));
}

// The table follows the search's order: the sibling of the working folder, then the volumes root
// by root. A missing label lets the search go on; a wrong one ends it with an empty answer.
// WrongVolumeLabelEndsTheSearch also needs v2 to be visited before v3, and directory iteration by
// itself promises no order, so the search has to visit volumes by name.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntrySearch,
    testing::Values(
        DataCase{"Sibling",
                 {{"zelNoDelete/dirLabel.txt", kData}},
                 "zelNoDelete dirLabel FOUND\n",
                 "../zelNoDelete/"},
        // A wrong sibling label ends the search: the volume's correct one is never read.
        DataCase{
            "WrongSiblingTriesNoVolume",
            {{"zelNoDelete/dirLabel.txt", kWrong}, {"media/a/zelNoDelete/dirLabel.txt", kData}},
            "ZelNoDelete directory label not correct\n",
            ""},
        DataCase{
            "FirstVolumeWithALabel",
            {{"media/a/other.txt", "x"},
             {"media/b/zelNoDelete/dirLabel.txt", kData},
             {"media/c/zelNoDelete/notes.txt", "x"}},
            "Searching for files on a flash drive\nFound: @/media/b/zelNoDelete/dirLabel.txt\n",
            "@/media/b/zelNoDelete/"},
        // Volume 1 has no label, volume 2 a wrong one: volume 3's correct one is not reached.
        DataCase{"WrongVolumeLabelEndsTheSearch",
                 {{"media/v1/x.txt", "x"},
                  {"media/v2/zelNoDelete/dirLabel.txt", kWrong},
                  {"media/v3/zelNoDelete/dirLabel.txt", kData}},
                 "Searching for files on a flash drive\nZelNoDelete directory label not correct\n",
                 ""},
        // Roots in order, entries that are not folders passed over, a missing root skipped.
        DataCase{
            "SecondRoot",
            {{"media/zelNoDelete", "a file, not a volume"},
             {"run/stick/zelNoDelete/dirLabel.txt", kData}},
            "Searching for files on a flash drive\nFound: @/run/stick/zelNoDelete/dirLabel.txt\n",
            "@/run/stick/zelNoDelete/"},
        // Nothing found: the search also says where it looked and where the game starts from.
        DataCase{"Nothing",
                 {{"media/a/zelvane101/dirLabel.txt", kProgram}},
                 "Searching for files on a flash drive\nUnable to find zelNoDelete file.\n"
                 "Looked for ../zelNoDelete/ beside the working folder @/work and for "
                 "zelNoDelete/ on the volumes in @/missing/ and @/media/ and @/run/. The game "
                 "starts from its program folder (build/release/dist/zelvane101 after "
                 "scripts/play), beside its data folder zelNoDelete.\n",
                 ""}),
    [](const testing::TestParamInfo<DataCase>& param) { return std::string(param.param.name); });

// A row for both the game's search and the single search of a run. The failure is compared without
// Tree::expand, so it cannot name a folder of the tree. Its text must match to the full stop: the
// wrong program label's message ends in one for the working folder and has none for a volume.
struct GameCase {
    const char* name;
    std::map<std::string, std::string> files;
    const char* lines;
    const char* programFolder;
    const char* dataFolder;
    const char* failure;
};

void PrintTo(const GameCase& c, std::ostream* os) {
    *os << c.name;
}

class GameSearch : public testing::TestWithParam<GameCase> {};

// Checks the printed lines and the three answers together, because a failure does not imply empty
// folders: LocalWithoutData fails and still names its program folder. The 101 goes with the folder
// name zelvane101 that the cases put on their volumes.
TEST_P(GameSearch, PrintsItsLinesAndAnswersTheFolders) {
    const GameCase& c = GetParam();
    Tree tree(c.files);
    zeltest::ScopedCwd cwd(tree.dir.path() / "work");
    StdoutCapture capture;
    const GameFolders folders = findGameFolders(tree.roots(), 101);
    EXPECT_EQ(capture.text(), tree.expand(c.lines));
    EXPECT_EQ(folders.programFolder, tree.expand(c.programFolder));
    EXPECT_EQ(folders.dataFolder, tree.expand(c.dataFolder));
    EXPECT_EQ(folders.failure, c.failure);
}

// A complete pair on one volume, for the single search's table below. Objects at namespace scope
// are initialised in the order of their definition within a file, so this map has to stay above
// the table that reads it.
const std::map<std::string, std::string> kVolume = {
    {"media/stick/zelvane101/dirLabel.txt", kProgram},
    {"media/stick/zelNoDelete/dirLabel.txt", kData}};

// The working folder's label decides the path. A right one settles on that folder and its sibling,
// a wrong one ends the search before anything is printed, and only a missing one leads to the
// volumes. The two paths fail differently: without its data folder a local program folder is still
// answered, while a volume's is dropped although its "Found:" line was printed. VolumeWithoutData
// also shows that the first volume with a program folder is final, since the complete pair on zz
// is not tried.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameSearch,
    testing::Values(
        GameCase{"Local",
                 {{"work/dirLabel.txt", kProgram}, {"zelNoDelete/dirLabel.txt", kData}},
                 "local dirLabel FOUND\nzelNoDelete dirLabel FOUND\n",
                 "@/work/",
                 "@/zelNoDelete/",
                 ""},
        GameCase{"WrongLocalLabel",
                 {{"work/dirLabel.txt", kWrong}, {"zelNoDelete/dirLabel.txt", kData}},
                 "",
                 "",
                 "",
                 "Zelvane directory label not correct."},
        // A correct local label never looks at the volumes, even without a sibling data folder.
        GameCase{"LocalWithoutData",
                 {{"work/dirLabel.txt", kProgram},
                  {"media/stick/zelvane101/dirLabel.txt", kProgram},
                  {"media/stick/zelNoDelete/dirLabel.txt", kData}},
                 "local dirLabel FOUND\n",
                 "@/work/",
                 "",
                 "Unable to locate zelNoDelete directory."},
        GameCase{"LocalWithWrongData",
                 {{"work/dirLabel.txt", kProgram}, {"zelNoDelete/dirLabel.txt", kWrong}},
                 "local dirLabel FOUND\n",
                 "@/work/",
                 "",
                 "ZelNoDelete directory label not correct"},
        GameCase{"Volume",
                 {{"media/empty/x.txt", "x"},
                  {"media/stick/zelvane101/dirLabel.txt", kProgram},
                  {"media/stick/zelNoDelete/dirLabel.txt", kData}},
                 "Searching for dirLabel\nFound: @/media/stick/zelvane101/dirLabel.txt\n"
                 "Found: @/media/stick/zelNoDelete/dirLabel.txt\n",
                 "@/media/stick/zelvane101/",
                 "@/media/stick/zelNoDelete/",
                 ""},
        GameCase{"WrongVolumeProgramLabel",
                 {{"media/stick/zelvane101/dirLabel.txt", kWrong},
                  {"media/stick/zelNoDelete/dirLabel.txt", kData}},
                 "Searching for dirLabel\n",
                 "",
                 "",
                 "Zelvane directory label not correct"},
        GameCase{"VolumeWithoutData",
                 {{"media/stick/zelvane101/dirLabel.txt", kProgram},
                  {"media/zz/zelvane101/dirLabel.txt", kProgram},
                  {"media/zz/zelNoDelete/dirLabel.txt", kData}},
                 "Searching for dirLabel\nFound: @/media/stick/zelvane101/dirLabel.txt\n",
                 "",
                 "",
                 "Unable to locate corresponding zelNoDelete directory."},
        GameCase{"VolumeWithWrongData",
                 {{"media/stick/zelvane101/dirLabel.txt", kProgram},
                  {"media/stick/zelNoDelete/dirLabel.txt", kWrong}},
                 "Searching for dirLabel\nFound: @/media/stick/zelvane101/dirLabel.txt\n",
                 "",
                 "",
                 "ZelNoDelete directory label not correct"},
        // No label anywhere: both folders stay empty and nothing follows the search's line.
        GameCase{"Nothing",
                 {{"zelNoDelete/dirLabel.txt", kData}},
                 "Searching for dirLabel\n",
                 "",
                 "",
                 ""}),
    [](const testing::TestParamInfo<GameCase>& param) { return std::string(param.param.name); });

// The one search of a run, whose folders the entry locks and the game writes in: the game's
// pair where there is one (before a data folder beside the working folder, which the entry's own
// search used to take while the game wrote on the volume), else the data folder alone with the
// working folder as the program folder. Every folder is named by its absolute path.
class OneSearch : public testing::TestWithParam<GameCase> {};

// Leaves out the third argument of findFolders, the started program's own folder, so these cases
// cover the search from the working folder alone.
TEST_P(OneSearch, PrintsItsLinesAndAnswersTheFolders) {
    const GameCase& c = GetParam();
    Tree tree(c.files);
    zeltest::ScopedCwd cwd(tree.dir.path() / "work");
    StdoutCapture capture;
    const GameFolders folders = findFolders(tree.roots(), 101);
    EXPECT_EQ(capture.text(), tree.expand(c.lines));
    EXPECT_EQ(folders.programFolder, tree.expand(c.programFolder));
    EXPECT_EQ(folders.dataFolder, tree.expand(c.dataFolder));
    EXPECT_EQ(folders.failure, c.failure);
    // Holds for the refused cases too: the working folder is filled in, as an absolute path, even
    // where both other folders stay empty.
    EXPECT_EQ(folders.workingFolder, tree.expand("@/work/"));
    EXPECT_TRUE(folders.followsRemounts);
}

// Takes the map by value, so kVolume itself is not changed. A label already given for the sibling
// would be replaced by the right one.
std::map<std::string, std::string> withSibling(std::map<std::string, std::string> files) {
    files["zelNoDelete/dirLabel.txt"] = kData;
    return files;
}

// The printed lines show the two stages: "Searching for dirLabel" belongs to the search for a
// pair, and what follows it in SiblingAlone and DataAloneOnAVolume belongs to the search for a
// data folder alone. WrongLocalLabel stops in the first stage, so its good sibling is not used.
// WrongSiblingLabel stops in the second with its message printed and the failure left empty, so a
// caller cannot tell success by an empty failure; it must look at the data folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, OneSearch,
    testing::Values(GameCase{"Local",
                             {{"work/dirLabel.txt", kProgram}, {"zelNoDelete/dirLabel.txt", kData}},
                             "local dirLabel FOUND\nzelNoDelete dirLabel FOUND\n",
                             "@/work/",
                             "@/zelNoDelete/",
                             ""},
                    GameCase{
                        "VolumePairBeforeTheSibling", withSibling(kVolume),
                        "Searching for dirLabel\nFound: @/media/stick/zelvane101/dirLabel.txt\n"
                        "Found: @/media/stick/zelNoDelete/dirLabel.txt\n",
                        "@/media/stick/zelvane101/", "@/media/stick/zelNoDelete/", ""},
                    GameCase{"SiblingAlone",
                             {{"zelNoDelete/dirLabel.txt", kData}},
                             "Searching for dirLabel\nzelNoDelete dirLabel FOUND\n",
                             "@/work/",
                             "@/zelNoDelete/",
                             ""},
                    GameCase{"DataAloneOnAVolume",
                             {{"media/a/zelNoDelete/dirLabel.txt", kData}},
                             "Searching for dirLabel\nSearching for files on a flash drive\n"
                             "Found: @/media/a/zelNoDelete/dirLabel.txt\n",
                             "@/work/",
                             "@/media/a/zelNoDelete/",
                             ""},
                    GameCase{"WrongLocalLabel",
                             {{"work/dirLabel.txt", kWrong}, {"zelNoDelete/dirLabel.txt", kData}},
                             "",
                             "",
                             "",
                             "Zelvane directory label not correct."},
                    GameCase{"WrongSiblingLabel",
                             {{"zelNoDelete/dirLabel.txt", kWrong}},
                             "Searching for dirLabel\nZelNoDelete directory label not correct\n",
                             "",
                             "",
                             ""}),
    [](const testing::TestParamInfo<GameCase>& param) { return std::string(param.param.name); });

// The started program's own folder comes first, wherever the game was started from: a program
// folder there and the data folder beside it are the run's (the pass code goes to the program
// folder), before the working folder's and the volumes'. A folder that is not a program folder
// of the game (a lab's own installation) leaves the search as it was.
TEST(OneSearch, TheProgramsOwnFolderComesFirst) {
    // The working folder is "work/" in all three cases and only the place varies. In the first,
    // three complete pairs compete and the place alone selects stick b. In the second, the data
    // folder on stick b is not borrowed for the program on stick a. In the third, "opt/" holds a
    // program file but no label, so the search falls back to the working folder.
    const struct {
        const char* name;
        std::map<std::string, std::string> files;
        const char* place;
        const char* lines;
        const char* programFolder;
        const char* dataFolder;
        // When the program's own folder is accepted it is answered as the working folder too,
        // although the process still stands in "work/".
        const char* workingFolder;
        const char* failure;
    } cases[] = {
        {"the second of two sticks",
         {{"work/dirLabel.txt", kProgram},
          {"zelNoDelete/dirLabel.txt", kData},
          {"media/a/zelvane101/dirLabel.txt", kProgram},
          {"media/a/zelNoDelete/dirLabel.txt", kData},
          {"media/b/zelvane101/dirLabel.txt", kProgram},
          {"media/b/zelNoDelete/dirLabel.txt", kData}},
         "@/media/b/zelvane101/",
         "Program folder FOUND: @/media/b/zelvane101/\nzelNoDelete dirLabel FOUND\n",
         "@/media/b/zelvane101/",
         "@/media/b/zelNoDelete/",
         "@/media/b/zelvane101/",
         ""},
        {"a program folder without its data folder",
         {{"media/a/zelvane101/dirLabel.txt", kProgram},
          {"media/b/zelNoDelete/dirLabel.txt", kData}},
         "@/media/a/zelvane101/",
         "Program folder FOUND: @/media/a/zelvane101/\n",
         "@/media/a/zelvane101/",
         "",
         "@/media/a/zelvane101/",
         "Unable to locate zelNoDelete directory."},
        {"a lab's installation",
         {{"work/dirLabel.txt", kProgram},
          {"zelNoDelete/dirLabel.txt", kData},
          {"opt/zelvane", "the program"}},
         "@/opt/",
         "local dirLabel FOUND\nzelNoDelete dirLabel FOUND\n",
         "@/work/",
         "@/zelNoDelete/",
         "@/work/",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree(c.files);
        zeltest::ScopedCwd cwd(tree.dir.path() / "work");
        StdoutCapture capture;
        // The place is given as an absolute path with a closing slash, the form in which the
        // folders come back.
        const GameFolders folders = findFolders(tree.roots(), 101, tree.expand(c.place));
        EXPECT_EQ(capture.text(), tree.expand(c.lines));
        EXPECT_EQ(folders.programFolder, tree.expand(c.programFolder));
        EXPECT_EQ(folders.dataFolder, tree.expand(c.dataFolder));
        EXPECT_EQ(folders.workingFolder, tree.expand(c.workingFolder));
        EXPECT_EQ(folders.failure, c.failure);
    }
}

// Data folders on more than one volume: the search takes none of them, nor adds anything to
// them, and lists them, each with its program folder where there is one; the player's number
// picks one, and without a console, or at a number of none, the start is refused.
TEST(OneSearch, DataFoldersOnSeveralVolumesAreTheChoiceOfThePlayer) {
    // Three data folders over two roots. Volume b has no program folder, so its entry in the list
    // must come with an empty one. The expected order is a, b, c: the roots in their order, and
    // the volumes of a root by name.
    const std::map<std::string, std::string> pairs = {{"media/a/zelvane101/dirLabel.txt", kProgram},
                                                      {"media/a/zelNoDelete/dirLabel.txt", kData},
                                                      {"media/b/zelNoDelete/dirLabel.txt", kData},
                                                      {"run/c/zelvane101/dirLabel.txt", kProgram},
                                                      {"run/c/zelNoDelete/dirLabel.txt", kData}};
    // With no program label anywhere the search for a pair finds nothing, so this case reaches the
    // list of choices through the search for a data folder alone.
    const std::map<std::string, std::string> dataAlone = {
        {"media/a/zelNoDelete/dirLabel.txt", kData}, {"run/c/zelNoDelete/dirLabel.txt", kData}};
    const struct {
        const char* name;
        // A reference to one of the maps above, which therefore have to outlive the table.
        const std::map<std::string, std::string>& files;
        const char* lines;
        std::vector<FolderChoice> choices;
    } cases[] = {
        {"program folders beside them",
         pairs,
         "Searching for dirLabel\nFound: @/media/a/zelvane101/dirLabel.txt\n"
         "Found: @/media/a/zelNoDelete/dirLabel.txt\n",
         {{"@/media/a/zelvane101/", "@/media/a/zelNoDelete/"},
          {"", "@/media/b/zelNoDelete/"},
          {"@/run/c/zelvane101/", "@/run/c/zelNoDelete/"}}},
        {"data folders alone",
         dataAlone,
         "Searching for dirLabel\nSearching for files on a flash drive\n"
         "Found: @/media/a/zelNoDelete/dirLabel.txt\n",
         {{"", "@/media/a/zelNoDelete/"}, {"", "@/run/c/zelNoDelete/"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree(c.files);
        zeltest::ScopedCwd cwd(tree.dir.path() / "work");
        StdoutCapture capture;
        const GameFolders found = findFolders(tree.roots(), 101);
        EXPECT_EQ(capture.text(), tree.expand(c.lines));
        // Neither a folder nor a failure is reported here, although the output has just named the
        // folder on volume a as found. The filled list of choices is the only sign that the player
        // has to decide.
        EXPECT_EQ(found.dataFolder, "");
        EXPECT_EQ(found.failure, "");
        // An assertion that ends the test, because the loop below indexes both lists by the
        // expected size.
        ASSERT_EQ(found.choices.size(), c.choices.size());
        for (std::size_t i = 0; i < c.choices.size(); ++i) {
            EXPECT_EQ(found.choices[i].programFolder, tree.expand(c.choices[i].programFolder));
            EXPECT_EQ(found.choices[i].dataFolder, tree.expand(c.choices[i].dataFolder));
            // A data folder that the search settles on gets its missing subfolders, so their
            // absence shows that these were left alone. This has to be checked before
            // chooseFolders runs, which creates them in the chosen folder.
            EXPECT_FALSE(fs::exists(found.choices[i].dataFolder + "persistence"));
        }

        // A second capture keeps the list printed by chooseFolders apart from the search's own
        // lines, which were compared above.
        StdoutCapture listed;
        const std::string last = found.choices.back().dataFolder;
        // The numbers start at 1, so the size of the list picks its last entry: 3 in the first
        // case and 2 in the second.
        std::istringstream typed(std::to_string(found.choices.size()) + "\n");
        const GameFolders chosen = chooseFolders(found, &typed);
        EXPECT_EQ(chosen.failure, "");
        EXPECT_EQ(chosen.dataFolder, last);
        // A choice without a program folder falls back to the working folder. The first case ends
        // in "@/run/c/zelvane101/", the second in "@/work/".
        EXPECT_EQ(chosen.programFolder, found.choices.back().programFolder.empty()
                                            ? found.workingFolder
                                            : found.choices.back().programFolder);
        EXPECT_TRUE(fs::is_directory(last + "persistence"));

        // The empty entry stands for a start without a console and is passed as a null pointer. Of
        // the others, 0 lies below the first number, 9 above the last in both cases, and "one" is
        // not a number. The same search result serves for all of these calls.
        for (const char* refused : {"", "0\n", "9\n", "one\n"}) {
            std::istringstream console(refused);
            const GameFolders none = chooseFolders(found, *refused != '\0' ? &console : nullptr);
            EXPECT_EQ(none.dataFolder, "") << refused;
            EXPECT_NE(none.failure.find("does not choose"), std::string::npos) << refused;
        }
        // Read after the loop, so the text covers the accepted choice and the refused ones.
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test: it pins the heading and the first entry and leaves the rest open.
        const std::string lines = listed.text();
        EXPECT_EQ(lines.rfind("Data folders were found on more than one drive:\n  1. " +
                                  found.choices.front().dataFolder,
                              0),
                  0u)
            << lines;
    }
}

// "directory:" has ten characters and "zelNoDele" nine, so the comparison ends two letters before
// the end of the full name. "directory:zelNoDel" has only eighteen: with "\r\n" after it the
// nineteenth character is the carriage return, which does not match the "e". An empty file counts
// as wrong, not as missing.
TEST(FolderLabel, ComparesTheFirstNineteenCharacters) {
    const struct {
        const char* content;
        LabelCheck expected;
    } cases[] = {
        {"directory:zelNoDelete\n", LabelCheck::Right},
        {"directory:zelNoDeleteXYZ\n", LabelCheck::Right},
        {"directory:zelNoDele", LabelCheck::Right}, // exactly 19, no line end
        {"directory:zelNoDelete\r\n", LabelCheck::Right},
        {"directory:zelNoDeleteAndAVeryLongTailThatGoesOnPastTheSixtyThreeCharactersRead\n",
         LabelCheck::Right},
        {"directory:zelNoDel\n", LabelCheck::Wrong},
        {"directory:zelNoDel\r\n", LabelCheck::Wrong},
        {"", LabelCheck::Wrong},
        {"Directory:zelNoDelete\n", LabelCheck::Wrong},
        {"\ndirectory:zelNoDelete\n", LabelCheck::Wrong}, // only the first line counts
    };
    // One file is rewritten for each row, so a row sees only its own content.
    TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.write("dirLabel.txt", c.content);
        EXPECT_EQ(checkLabel(path, kDataFolderLabel), c.expected) << c.content;
    }
    // Missing and Wrong must stay distinct, since a search goes on past a missing label and stops
    // at a wrong one.
    EXPECT_EQ(checkLabel(dir.file("none.txt"), kDataFolderLabel), LabelCheck::Missing);
    EXPECT_EQ(checkLabel(dir.write("p.txt", "directory:zelvaneXXX\n"), kProgramFolderLabel),
              LabelCheck::Right);
    // The program label's "XXX" is part of the compared text.
    EXPECT_EQ(checkLabel(dir.write("p.txt", "directory:zelvane101\n"), kProgramFolderLabel),
              LabelCheck::Wrong);
}

// The tree starts with only "data/" and one file in it, so the test covers both a subfolder that
// exists and three that have to be made. The search must add the three without touching the old
// file or the label.
TEST(FolderSearches, FoundDataFolderGetsItsMissingSubfoldersAndKeepsItsFiles) {
    Tree tree({{"zelNoDelete/dirLabel.txt", kData}, {"zelNoDelete/data/old.csv", "1,2\n"}});
    zeltest::ScopedCwd cwd(tree.dir.path() / "work");
    StdoutCapture capture;
    ASSERT_EQ(findDataFolder(tree.roots()), "../zelNoDelete/");
    for (const char* sub : {"persistence", "parseFiles", "passcodes", "data"}) {
        EXPECT_TRUE(fs::is_directory(tree.dir.path() / "zelNoDelete" / sub)) << sub;
    }
    EXPECT_EQ(zeltest::readFile(tree.dir.file("zelNoDelete/data/old.csv")), "1,2\n");
    EXPECT_EQ(zeltest::readFile(tree.dir.file("zelNoDelete/dirLabel.txt")), kData);
}

// Only the beginnings are compared, because the rest of the paths depends on the user who runs the
// test. The size is asserted first, as the lines below index the list.
TEST(VolumeRoots, AreTheUsersMediaFolders) {
    const std::vector<std::string> roots = defaultVolumeRoots();
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0].rfind("/media/", 0), 0u);
    EXPECT_EQ(roots[1].rfind("/run/media/", 0), 0u);
    // The closing slash matters because the searches print a root directly followed by the
    // volume's name, as in "@/media/b/zelNoDelete/dirLabel.txt".
    EXPECT_EQ(roots[0].back(), '/');
}

} // namespace
