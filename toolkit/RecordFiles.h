#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// The records a run writes, and what of them could not be written yet. A record is either a file
// written whole (a milestone file, a pass code, a data dump), replaced through replaceFile so that
// it is always the old file or the new one, or a file that lines are appended to (the research
// log), each batch of lines in one write. A whole file that the run makes new (one that was
// missing) is made new-only: it never takes the place of a file that is there by then, such as
// one on a drive that was pulled and has come back.
//
// An append counts as written only once the file has it on the disk: the batch is written, the
// file flushed (fsync) and closed, each without an error, since a network file system reports a
// full disk or a quota only at the flush or the close. A batch that fails is taken back to where
// this write began, so the file never ends in part of a line. Where it cannot be taken back (a
// file that only takes appends, a drive that has stopped answering) what the write took may be
// in the file or only in the system's cache of a drive that is gone: it counts as there only once
// the next try, after the drive answers a flush, reads it back from the drive at its place in the
// same file (device and inode), and the file ends there or the part ends a line. Otherwise the
// batch is written whole again (from the first line not wholly read back), after a line feed
// where the file does not end in one, so no line is glued to another. Lines are only ever
// appended to a file that is there: an append never makes the file, and a file whose first line
// is not the one the run expects (appendOnlyTo) is another file under the name, never written;
// one that the run may write but not read cannot be checked, and is not written either.
//
// Files are made with the mode any file gets (0666 less the umask), so that staff who collect
// the records through a group can read them; a replacement keeps the mode of the file it
// replaces (platform::replaceFile). The records are the data folder's, which one copy of the
// game writes at a time (it holds the folder's lock): a file is moved into a name that must be
// free by looking at the name first where the file system cannot refuse a taken one at the move
// (platform::Unguarded::LookFirst).
//
// A write that fails says so on standard output, one line naming the writer, the file and the
// system's reason ("MileStone::writeLocData: cannot write ../zelNoDelete/persistence/hub.zvp: No
// space left on device"), and what it would have written waits here, in memory. Every later
// write, of any record, first writes what waits (silently while it still cannot), so a data folder
// that fills up or turns read-only while the game runs loses nothing once it has room again. A
// newer whole content for a waiting file takes the place of the older one; lines appended to a
// waiting file go after the lines that wait. Main thread only.
class RecordFiles {
public:
    // Replaces the file with the content. False, said, and the content kept waiting when it
    // cannot be written now.
    bool replace(const std::string& path, std::string content, const std::string& writer);
    // Makes the file with the content where nothing of that name is there
    // (platform::makeNewFile). Until it is made, a newer content for it (replace) is made
    // new-only in its turn; one that finds a file in its place ("another file has taken its
    // name") is never written over it, and waits. False, said and kept as above.
    bool makeNew(const std::string& path, std::string content, const std::string& writer);
    // Makes a new file with the content under the first of the names, in their order, that is
    // free when the file is really written: a file that waits (its folder gone) takes the next
    // free name once its folder is back, never waiting behind a file that came back under the
    // name it would have had now. Each name is tried as makeNew tries one; while it waits, the
    // name it tried last is the one it holds (nameTaken, waitingFiles). False, said and kept as
    // above; when every name is taken it waits as "another file has taken its name".
    bool makeNewUnderFree(std::vector<std::string> names, std::string content,
                          const std::string& writer);
    // Appends the lines, each ended by a line feed, after whatever waits for the file. The file
    // must be there: it is never made here. A file whose last line lacks its line feed (an older
    // write that stopped) gets one first, so each line stands on a line of its own. False, said
    // and kept as above.
    bool append(const std::string& path, std::vector<std::string> lines, const std::string& writer);
    // From now on lines are appended to the file only while its first line is this one (without
    // its line feed): the file the run opened or made, not another put under its name. One that
    // is not is a write that fails ("another file has taken its name").
    void appendOnlyTo(const std::string& path, std::string firstLine);
    // From now on no whole record is written: each such write fails with the reason, and what it
    // would have written waits, to be named at the exit (another copy of the game uses the
    // folder). Lines are still appended, to files appendOnlyTo keeps to the run's own.
    void refuseWrites(std::string reason);
    // The owner's check, asked before every write and every writing of what waits (once for
    // both): empty while records may be written now, else why not (their folder is not the
    // run's). While it refuses, nothing is written, lines or whole files, and all of it waits.
    // Null takes the check away.
    void checkBeforeWrites(std::function<std::string()> check);
    // Writes everything that waits, in the order the files began to wait (a line says so for
    // each file written at last); answers whether nothing waits any more.
    bool writeWaiting();

    bool anyWaiting() const { return !waiting_.empty(); }
    // The whole content waiting for the file, or null: a reader of the record reads this in
    // place of what the file still holds.
    const std::string* waitingContent(const std::string& path) const;
    // The number of lines waiting to be appended to the file.
    std::size_t waitingLines(const std::string& path) const;
    // Whether a file of that name exists or waits to be written: a new file's free name is
    // neither.
    bool nameTaken(const std::string& path) const;
    // Each waiting file as the exit names it: its path, and for lines to append their count
    // ("../zelNoDelete/log.txt (3 lines)").
    std::vector<std::string> waitingFiles() const;
    // A waiting record as its file would take it: the path, how it is written (whole in place of
    // the file there, whole only where no file is, or at the file's end) and its bytes,
    // enciphered as the writer gave them: a whole file's content, or the lines to append, each
    // whole and ended by a line feed.
    struct WaitingBytes {
        enum class Kind { Replace, MakeNew, Append };
        std::string path;
        Kind kind = Kind::Replace;
        std::string bytes;
    };
    // Every waiting record, in the order the files began to wait.
    std::vector<WaitingBytes> waitingBytes() const;
    // The system's reason of the latest write that failed ("No space left on device"); empty
    // while none has.
    const std::string& lastReason() const { return lastReason_; }

private:
    // Where a file is: its device and inode.
    struct FileId {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const FileId&) const = default;
    };
    // What a try that failed left in a file and could not take back: not known to be on the
    // drive until it is read back there.
    struct LeftInFile {
        std::string bytes;       // as written, a line feed put before the lines included
        off_t at = 0;            // where in the file they begin
        FileId file;             // the file written
        std::size_t textEnd = 0; // what of the lines' text they reach to
    };
    struct Record {
        std::string path;
        std::string writer;
        bool whole = true;
        bool newOnly = false;           // a whole file not made yet: never written over another
        bool underFree = false;         // made under the first free of its names, path or later
        std::vector<std::string> later; // a new file's other names, in order (makeNewUnderFree)
        std::string content;            // a whole file
        std::vector<std::string> lines; // lines to append
        // An append's bytes of the lines (each with its line feed) read back in the file, and
        // where in which file they end.
        std::size_t reached = 0;
        off_t reachedEnd = 0;
        FileId reachedIn;
        std::optional<LeftInFile> left; // what the last try left, not read back yet
        std::string reason;             // why its last try failed
    };
    // Writes the record after what else waits, or keeps it waiting (in the place of the same
    // file's waiting record, when there is one).
    bool submit(Record record);
    // A whole file's record submitted: replacing the file, or made new only (newOnly).
    bool submitWhole(const std::string& path, std::string content, const std::string& writer,
                     bool newOnly);
    // The failure line of the record's last try.
    void say(const Record& record);
    // One try; on failure, the record's reason says why (and an append's left what of it may
    // be in the file).
    bool tryWrite(Record& record);
    // One try at appending the record's lines that are not in the file yet.
    bool appendLines(Record& record);
    // A new file's try: the first of its names that is free, in order.
    bool makeUnderFree(Record& record);
    // Why nothing may be written now (the owner's check); empty while it may.
    std::string barred() const;
    // Whether the record may be written now, nothing being barred or only this: false with the
    // record's reason set where it may not (a whole record while they are refused).
    bool mayWrite(Record& record, const std::string& barred) const;
    // writeWaiting, with what bars every write asked already.
    bool writeWaitingUnless(const std::string& barred);

    std::vector<Record> waiting_;
    std::string lastReason_;
    std::map<std::string, std::string> firstLines_; // appendOnlyTo's files, by path
    std::string refusal_;
    std::function<std::string()> check_;
};
