#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {
class Folder;
}

// The records a run writes, and what of them is not written yet. A record is either a file
// written whole (a milestone file, a pass code, a data dump), replaced through replaceFile so that
// it is always the old file or the new one, or a file that lines are appended to (the research
// log), each batch of lines in one write. A whole file that the run makes new (one that was
// missing) is made new-only: it never takes the place of a file that is there by then, such as
// one on a drive that was pulled and has come back.
//
// The writes are made on a thread of their own, one record after another in the order they were
// asked for, never on the caller's: a drive that is slow, or stops answering, never holds the
// caller (the game's frame loop). A record handed over waits here, in memory, until its write has
// answered: queued, under way, or after a try that failed. Its readers (waitingContent and the
// others below) see it in all three, and the caller learns of a failure from the console and the
// readers, not from the call.
//
// An append counts as written only once the file has it on the disk: the batch is written, the
// file flushed (fsync) and closed, each without an error, since a network file system reports a
// full disk or a quota only at the flush or the close. A
// batch that fails is taken back to where this write began, so the file never ends in part of a
// line. Where it cannot be taken back (a file that only takes appends, a drive that has stopped
// answering) what the write took may be in the file or only in the system's cache of a drive that
// is gone: the next try, once the drive answers a flush, reads it back from the drive at its place
// in the file, by its bytes, whatever file the name leads to now (a stick plugged in again comes
// back on another device, and FAT gives its files other inode numbers). The lines it holds whole
// count and are never written twice; where past them the drive holds zeros (it kept the file's new
// length but not its data) or part of a line of the batch, the file is cut back to the last whole
// line before the rest is written again, so no damaged line stays. Where it holds other bytes, the
// rest is written after a line feed, so no line is glued to another. Lines are only ever appended
// to a file that is there: an append never makes the file, and a file whose first line is not the
// one the run expects (appendOnlyTo) is another file under the name, never written; one that the
// run may write but not read cannot be checked, and is not written either.
//
// Files are made with the mode any file gets (0666 less the umask), so that staff who collect
// the records through a group can read them; a replacement keeps the mode of the file it
// replaces where the file system keeps modes (platform::replaceFile). The records are the data
// folder's, which one copy of the game writes at a time (it holds the folder's lock): a file is
// moved into a name that must be free by looking at the name first where the file system cannot
// refuse a taken one at the move (platform::Unguarded::LookFirst).
//
// A write that fails says so on standard output, one line naming the writer, the file and the
// system's reason ("MileStone::writeLocData: cannot write ../zelNoDelete/persistence/hub.zvp: No
// space left on device"), and what it would have written keeps waiting. Every later write, of any
// record, first writes what waits (silently while it still cannot), so a data folder that fills
// up or turns read-only while the game runs loses nothing once it has room again; a record
// written at last says so ("...: wrote <file>, which could not be written before"). A newer whole
// content for a waiting file takes the place of the older one; lines appended to a waiting file
// go after the lines that wait. Any thread may call; the console lines come whole.
class RecordFiles {
public:
    // What the records ask of the folder that most of them are kept in (the data folder, on a
    // drive that may go away, or be replaced by another, while the game runs). Its records are
    // written through the folder it answers, never by their paths. Called on the writer's thread.
    class Guard {
    public:
        struct Clearance {
            // Why nothing may be written in the folder now (it is not the run's, or gone), or
            // empty while its records may be written.
            std::string barred;
            // Why, from now on, no whole record may be written there (another copy of the game
            // uses the folder); lines are still appended. Empty while none is refused.
            std::string refusal;
            // The folder to write in while nothing is barred (its files named below it).
            std::shared_ptr<const platform::Folder> folder;
        };
        virtual ~Guard() = default;
        // Asked once in each round of writes, before the first write in the folder.
        virtual Clearance clear() = 0;
        // Lines appended to the file (named by its path) are on its drive: written, flushed and
        // the file closed, each answered without an error. The file ends at end with the bytes
        // written (their last ones, at least).
        virtual void confirmed(const std::string& path, off_t end, const std::string& written) = 0;
    };

    RecordFiles();
    ~RecordFiles();
    RecordFiles(const RecordFiles&) = delete;
    RecordFiles& operator=(const RecordFiles&) = delete;

    // Each of the four writes below hands the record over and returns at once. It answers false
    // where the record is known not to be written now: the file waits already after a try that
    // failed (the record joins it), or whole records are refused (refuseWrites); true where the
    // record is accepted and waits until written. A failure found later is said on the console.
    //
    // Replaces the file with the content.
    bool replace(const std::string& path, std::string content, const std::string& writer);
    // Makes the file with the content where nothing of that name is there
    // (platform::makeNewFile). Until it is made, a newer content for it (replace) is made
    // new-only in its turn; one that finds a file in its place ("another file has taken its
    // name") is never written over it, and waits.
    bool makeNew(const std::string& path, std::string content, const std::string& writer);
    // Makes a new file with the content under the first of the names, in their order, that is
    // free when the file is really written: a file that waits (its folder gone) takes the next
    // free name once its folder is back, never waiting behind a file that came back under the
    // name it would have had now, nor taking a name another waiting record holds (a later dump
    // chose it). Each name is tried as makeNew tries one; while it waits, the name it tried last
    // is the one it holds (nameTaken, waitingFiles). When every name is taken it waits as
    // "another file has taken its name".
    bool makeNewUnderFree(std::vector<std::string> names, std::string content,
                          const std::string& writer);
    // Appends the lines, each ended by a line feed, after whatever waits for the file. The file
    // must be there: it is never made here. A file whose last line lacks its line feed (an older
    // write that stopped) gets one first, so each line stands on a line of its own.
    bool append(const std::string& path, std::vector<std::string> lines, const std::string& writer);
    // From now on lines are appended to the file only while its first line is this one (without
    // its line feed): the file the run opened or made, not another put under its name. One that
    // is not is a write that fails ("another file has taken its name").
    void appendOnlyTo(const std::string& path, std::string firstLine);
    // From now on no whole record is written: each such write fails with the reason, and what it
    // would have written waits, to be named at the exit (another copy of the game uses the
    // folder). Lines are still appended, to files appendOnlyTo keeps to the run's own.
    void refuseWrites(std::string reason);
    // The records below the folder (a path ending in "/") are written through the folder the
    // guard answers, and only while it bars nothing; every other record (a pass code in the
    // working folder) is written by its path, never waiting for the guard. Null takes the guard
    // away.
    void keepIn(std::string folder, std::shared_ptr<Guard> guard);
    // Asks for everything that waits to be written, in the order the files began to wait (a line
    // says so for each file written at last); returns at once.
    void writeWaiting();
    // The end of a run: asks for everything that waits to be written and waits until nothing is
    // under way any more, until the time, or until giveUp (when given, asked every few
    // milliseconds) answers true; the caller's thread waits only here, never in a call to a
    // drive, so a drive that has stopped answering holds it no longer than the time. Answers
    // whether nothing waits. Whatever the answer, waitingBytes() then holds every record not known
    // to be written, one whose write is still under way on a drive that does not answer
    // included.
    bool settle(std::chrono::steady_clock::time_point until,
                const std::function<bool()>& giveUp = {});

    // Whether any record is not known to be written yet (queued, under way, or after a try that
    // failed).
    bool anyWaiting() const;
    // Whether any record waits after a try that failed: the records cannot be saved now.
    bool anyFailing() const;
    // Whether the file's record waits after a try that failed.
    bool failing(const std::string& path) const;
    // The whole content waiting for the file (the newest handed over), or none: a reader of the
    // record reads this in place of what the file still holds.
    std::optional<std::string> waitingContent(const std::string& path) const;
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
    std::string lastReason() const;

private:
    // The records and the thread that writes them, shared with that thread: a thread left in a
    // call to a drive that never answers keeps them, and nothing of this object.
    struct Writer;
    std::shared_ptr<Writer> writer_;
};
