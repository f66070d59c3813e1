#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/Exceptions.h"

namespace services {

// A file could not be written: "Cannot create file "<path>". <reason>".
class EFCreateError : public framework::Exception {
public:
    using framework::Exception::Exception;
};

// An INI store with the profile-file rules our stores were first written with:
// - "[Section]" lines open sections; "Key=Value" lines inside a section are its entries;
//   everything else (comments, blank lines, lines before the first section) is kept as it is;
// - section and key names are found whatever their case; the first of two equal keys wins;
// - keys and values are read without the blanks around them, and a value wrapped in a pair of
//   double quotes or a pair of single quotes is read without that pair;
// - writing a key that exists replaces its value where it stands; a new key goes after the
//   last entry of its section, a new section at the end of the file, so one save's keys keep
//   the order they were written in;
// - a written value that starts and ends with the same kind of quote gets a further pair of
//   double quotes, so that reading it back gives the value written.
// The whole file is read at construction and written back by UpdateFile: into a temporary
// file beside it, flushed to the disk, then renamed over it, so a store is never half written.
class IniFile {
public:
    // Reads the store; a file that does not exist is an empty store. A bare name (no
    // directory) lives in StoreDirectory(). Raises EFOpenError when the file cannot be read.
    explicit IniFile(const std::string& fileName);
    // A store read from text instead of a file (for the reader's own tests and fuzzing).
    IniFile(const std::string& fileName, std::string_view text);

    // Where bare store names live: $XDG_CONFIG_HOME/telvaro, or ~/.config/telvaro.
    static std::string StoreDirectory();
    static std::string ResolvePath(const std::string& fileName);
    // Largest store we read; anything bigger is not one of ours.
    static constexpr std::size_t MaxFileSize = 1 << 20;

    const std::string& FileName() const { return fileName_; }

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key,
                           const std::string& defaultValue) const;
    // Decimal (or "$"/"0x" hexadecimal) integers; anything else gives the default.
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
    // Keys of a section, in file order.
    std::vector<std::string> ReadSection(std::string_view section) const;
    std::vector<std::string> ReadSections() const;

    void WriteString(std::string_view section, std::string_view key, const std::string& value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void DeleteKey(std::string_view section, std::string_view key);
    void EraseSection(std::string_view section);

    bool Modified() const { return modified_; }
    // The file's text as UpdateFile writes it.
    std::string Text() const;
    // Writes the store if anything changed; raises EFCreateError and leaves the old file as
    // it was when that fails.
    void UpdateFile();

private:
    struct Line {
        std::string Raw;  // the line as read (without its end of line)
        bool IsEntry = false;
        std::string Key;    // entries: the key as spelled in the file
        std::string Value;  // entries: the value as stored (still quoted)
    };
    struct Section {
        std::string Header;  // "[Name]" as read
        std::string Name;
        std::vector<Line> Lines;
    };

    void Parse(std::string_view text);
    Section* FindSection(std::string_view name);
    const Section* FindSection(std::string_view name) const;
    static const Line* FindEntry(const Section& section, std::string_view key);

    std::string fileName_;
    std::vector<std::string> preamble_;
    std::vector<Section> sections_;
    bool modified_ = false;
};

// The whole text as an integer (decimal with an optional sign, or "$"/"0x" hexadecimal);
// the default for anything else, an empty text or a value out of range included.
int ParseInteger(std::string_view text, int defaultValue);

}  // namespace services
