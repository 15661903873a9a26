#pragma once

#include "equations/SimpleItf.h"
#include "game/DataFolderPresence.h"
#include "game/MileStone.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>

// What a world entry reads from the drives, read on a thread of its own so that the frame loop
// never waits on a drive: a stick or a network home may answer each call late (a tenth of a
// second, a second), or not at all. The entry begins the reads, then asks for their answer at
// every frame, the window drawing meanwhile; a read that has not answered keeps running, and
// its answer counts once it comes, however late.
//
// The reads: a look at the data folder (DataFolderPresence), a look at the program folder (the
// world's resources, the hub's room file and the parse files' defaults are read from it during
// the entry), and, where both are there, the files the next world's init reads, read ahead: its
// milestone file, its parse file (the student's own, else the default) and a file of the data
// folder itself (a display file of the student's). Main thread only; the thread shares nothing
// with this object but the answer and the time the drive last answered one of its calls.
class EntryReads {
public:
    // How long the drive may leave the reads without answering any of their calls before the
    // window says it is slow to answer: longer than the few round trips one call of the reads
    // may take on a drive that answers each in a few tenths of a second (opening a file looks up
    // each name of its path, then opens it), far shorter than a wait for a drive that has
    // stopped answering.
    static constexpr std::chrono::milliseconds kSlowAfter{1500};
    // What the window and the console then say, after the folder's name ("The data folder
    // .../"), at an entry as at the start: it may answer yet, and the game goes on once it has.
    static constexpr const char* kSlowToAnswer = " is slow to answer.";
    static constexpr const char* kGoesOnWhenItAnswers = "The game goes on as soon as it answers.";
    // The most of a file of the data folder an entry reads (Files::data): such a file is a parse
    // file of the student's, and is refused past a parse file's limit.
    static constexpr std::size_t kDataFileLimit = SimpleItf::kParseFileLimit;

    struct Answer {
        DataFolderPresence::Seen seen;   // the data folder
        std::string programFolderNotice; // why the program folder cannot be read; empty when it can
        MileStone::ReadAhead worldFile;
        SimpleItf::ReadAhead parseFile;
        platform::FileRead dataFile;
    };
    // The files an entry reads ahead.
    struct Files {
        std::string world; // the world's milestone file, a path; none when empty
        std::string parse; // the parse file's name; none when empty
        std::string data;  // a file of the data folder (Zelvane::entryDataFile), a path; or none
        // The folders the parse file is read from, as SimpleItf::setFolders takes them.
        std::string parseDefaultFolder;
        std::string parseDataFolder;
    };
    // Called after each call of the reads the drive has answered.
    using Answered = std::function<void()>;
    using Work = std::function<Answer(const Answered& answered)>;

    EntryReads() = default;
    // A read that still runs is left to end by itself.
    ~EntryReads();
    EntryReads(const EntryReads&) = delete;
    EntryReads& operator=(const EntryReads&) = delete;

    // The reads of an entry: the look given, then the program folder, then the world's files (its
    // milestone file, its parse file, its file of the data folder), each only where what came
    // before it is there.
    static Work reads(DataFolderPresence::Examiner look, std::string programFolder, Files files,
                      const RecordFiles& records);
    // What the strip says of a program folder whose resource manifest is not there
    // ("The program folder .../zelvane101/ is gone."), or cannot be read; empty while it can.
    static std::string programFolderNotice(const std::string& programFolder);

    // Begins the work on a thread of its own, unless a work runs.
    void begin(Work work);
    bool running() const { return answer_.valid(); }
    // The answer of the work begun, waiting for it at most the time given; none while it runs.
    std::optional<Answer> answer(std::chrono::milliseconds wait);
    // How long the drive has left the work running without an answer to any of its calls.
    std::chrono::steady_clock::duration silence() const;

    // The world's file an entry of the world read, learnt at its last entry; empty when unknown:
    // for a world filed without naming the files its entry reads.
    std::string fileOf(int world) const;
    void learn(int world, std::string file);

private:
    std::future<Answer> answer_;
    // When the drive last answered a call of the work running (the steady clock's count).
    std::shared_ptr<std::atomic<std::chrono::steady_clock::rep>> heard_;
    std::map<int, std::string> files_;
};
