#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The records a run writes, and what of them could not be written yet. A record is either a file
// written whole (a milestone file, a pass code, a data dump), replaced through replaceFile so that
// it is always the old file or the new one, or a file that lines are appended to (the research
// log), each batch of lines in one write. An append that the disk cuts short is taken back to the
// file's old length, so such a file never ends in part of a line.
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
    // Appends the lines, each ended by a line feed, after whatever waits for the file, creating
    // the file when there is none. A file whose last line lacks its line feed (an older write
    // that stopped) gets one first, so each line stands on a line of its own. False, said and
    // kept as above.
    bool append(const std::string& path, std::vector<std::string> lines, const std::string& writer);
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
    // The system's reason of the latest write that failed ("No space left on device"); empty
    // while none has.
    const std::string& lastReason() const { return lastReason_; }

private:
    struct Record {
        std::string path;
        std::string writer;
        bool whole = true;
        std::string content;            // a whole file
        std::vector<std::string> lines; // lines to append
        std::string reason;             // why its last try failed
    };
    // Writes the record after what else waits, or keeps it waiting (in the place of the same
    // file's waiting record, when there is one).
    bool submit(Record record);
    // The failure line of the record's last try.
    void say(const Record& record);
    // One try; on failure, reason says why.
    static bool tryWrite(const Record& record, std::string& reason);

    std::vector<Record> waiting_;
    std::string lastReason_;
};
