#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class TinkerToy;
class TTMass;

// Words of the file's single values (its numbers read through Tarn::toInt and Tarn::toReal).
namespace craftmodel {
// The file's word for yes: "Yes", "yes" or "YES", exactly.
bool isYes(const std::string& text);
// A vector display drawn as x and y components: "components" or "Components".
bool isComponents(const std::string& mode);
} // namespace craftmodel

// Reads one craft model file (".ttm") into a newly constructed craft; TinkerToy::readModelFile
// runs it. The file's first line is kept in the clear and skipped; every further line is stored
// through the craft's line cipher and, once deciphered, is "key:value". The sections come in a
// fixed order (type, version, random values, masses, bodies or the version 1 placement, thrust
// sound, constraints, gyros, gyro associations, carried pads, "END:").
//
// A load fails in two ways: a missing body, balloon or pad line, and a value that would make
// the craft unsound (a number that is not finite, too many or overlapping bodies, a rod from a
// mass to itself, to a mass at the same point or between masses already joined, an index
// outside the craft), print a message through
// TinkerToy::modelFileError; every other structural problem fails without one. Both leave the
// reason, with its line number, in the craft's modelFailure.
class CraftModelReader {
public:
    explicit CraftModelReader(TinkerToy& craft) : craft_(craft) {}

    bool read(const std::string& path, double x, double y, double angle);

private:
    // Lines.
    bool load(const std::string& path);
    // The next usable line: deciphered, cut before a '#' that is not its first character (a
    // line that starts with '#' is a comment), at least two characters, split at its first
    // colon from the second character on ("NULL" and "NULL" without one). False at the end of
    // the file and for a line the cipher refuses.
    bool readModelLine(std::string& key, std::string& value);
    // The line just read is read again by the next readModelLine.
    void putBack() { putBack_ = true; }
    // The next line must carry this key; false (a silent failure) otherwise.
    bool expect(const char* key, std::string& value);
    // The next line must carry this key with the index as its value.
    bool expectIndex(const char* key, int index);
    // Stored lines not read yet: an upper bound on the blocks the file can still hold.
    std::size_t linesLeft() const { return stored_.size() - next_; }

    // Failures: silent ones, and those told through the craft's modelFileError.
    bool fail(const std::string& why);
    bool error(const std::string& message);

    // Sections.
    bool readHeader();
    bool readRandomValues(int count);
    bool readMasses(int count);
    bool readMass(int i);
    bool readMassSetter(TTMass& m, const std::string& key, const std::string& value, bool& known);
    bool readMassType(TTMass& m, const std::string& value);
    bool readBalloon(TTMass& m, int channel);
    bool readThruster(TTMass& m, int j);
    void placeVersion1(double x, double y, double angle);
    bool readCGLines();
    bool readBodies(double x, double y);
    bool readBody(int b, double x, double y);
    bool readConstraints();
    bool readConstraint(int c);
    bool readGyroAssociations();
    bool readPortaPads();
    bool readPortaPad(int p);

    TinkerToy& craft_;
    std::vector<std::string> stored_;
    std::size_t next_ = 0;
    int lineNumber_ = 1; // of the line read last; the first line is 1
    bool putBack_ = false;
    std::string key_;
    std::string value_;

    int version_ = 1;
    std::vector<double> drawn_;   // the file's random values, R0, R1, ...
    double nominalMassSum_ = 0.0; // kg of every setMass and setRandomMass line, refused or not
    std::vector<std::pair<int, int>> joined_; // mass pairs of the rods, servos and muscles so far
};
