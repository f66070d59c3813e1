/*
 * Holds an INI file in memory with every line kept as read, and writes the whole text back. Parse
 * splits the text into preamble lines and sections; each line keeps its raw text, and a key=value
 * line also keeps its trimmed key and value. Lookups compare section and key names
 * case-insensitively for ASCII, and the first match wins. Writes change the in-memory lines and
 * set modified_, and UpdateFile writes the regenerated text only when something changed. A plain
 * file name resolves into a per-user configuration directory.
 */
#include "services/IniFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include "os/AtomicFile.h"
#include "os/ErrorText.h"
#include "os/UniqueFd.h"

namespace services {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Leading blanks are removed, and trailing blanks and carriage returns.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // ASCII letters only; every other byte must match exactly.
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool WrappedInQuotes(std::string_view value) {
    // At least two characters with the same quote at both ends: "\"a\"" counts, "\"" and "'a\"" do
    // not.
    return value.size() >= 2 && value.front() == value.back() &&
           (value.front() == '"' || value.front() == '\'');
}

std::string Unquoted(std::string_view value) {
    if (WrappedInQuotes(value)) value = value.substr(1, value.size() - 2);
    return std::string(value);
}

std::string Quoted(const std::string& value) {
    // A value already wrapped in quotes gets one more pair, because reading strips one pair: 'x'
    // is stored as "'x'" and read back as 'x'; any other value is stored as is.
    return WrappedInQuotes(value) ? "\"" + value + "\"" : value;
}

std::string Reason() { return os::ErrorText(errno); }

// The home directory the password database gives the user, or "" when it has none.
std::string PasswordHome() {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(std::size_t{16} * 1024);
    // Any lookup failure, including an entry too large for the 16 KiB buffer, gives "".
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0) return "";
    return found != nullptr && found->pw_dir != nullptr ? found->pw_dir : "";
}

// A missing file gives "" with exists false; every other failure throws EFOpenError.
std::string ReadWholeFile(const std::string& path, bool& exists) {
    exists = false;
    os::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) {
        // A missing file is an empty store, not an error.
        if (errno == ENOENT) return {};
        throw framework::EFOpenError("Cannot open file \"" + path + "\". " + Reason());
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0)
        throw framework::EFOpenError("Cannot open file \"" + path + "\". " + Reason());
    // Directories and devices are refused.
    if (!S_ISREG(info.st_mode))
        throw framework::EFOpenError("Cannot open file \"" + path + "\". Not a regular file");
    // The size is checked before reading and again as text accumulates.
    if (static_cast<std::uint64_t>(info.st_size) > IniFile::MaxFileSize)
        throw framework::EFOpenError("Cannot open file \"" + path + "\". File too large");
    exists = true;
    std::string text;
    char buffer[8192];
    for (;;) {
        ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        // An interrupted read is retried.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw framework::EFOpenError("Cannot open file \"" + path + "\". " + Reason());
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        // The file may have grown since we looked at it.
        if (text.size() > IniFile::MaxFileSize)
            throw framework::EFOpenError("Cannot open file \"" + path + "\". File too large");
    }
    return text;
}

}  // namespace

// Accepts an optional sign, then an optional "$" or "0x" hex prefix, then digits to the end.
// "-$1F" gives -31, "-2147483648" fits, and "12a", "", "-" or "2147483648" give the default. "--5"
// reaches from_chars as "-5" and is rejected by the magnitude < 0 check.
int ParseInteger(std::string_view text, int defaultValue) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return defaultValue;
    std::int64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc() || end != text.data() + text.size() || magnitude < 0)
        return defaultValue;
    std::int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return defaultValue;
    return static_cast<int>(value);
}

// The name is resolved first, so UpdateFile writes to the same path that was read.
IniFile::IniFile(const std::string& fileName) : fileName_(ResolvePath(fileName)) {
    bool exists = false;
    std::string text = ReadWholeFile(fileName_, exists);
    Parse(text);
}

// Parses the given text without touching the disk; the name is kept as given.
IniFile::IniFile(const std::string& fileName, std::string_view text) : fileName_(fileName) {
    if (text.size() > MaxFileSize)
        throw framework::EFOpenError("Cannot open file \"" + fileName + "\". File too large");
    Parse(text);
}

std::string IniFile::StoreDirectory() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute XDG_CONFIG_HOME is used; otherwise the directory comes from an absolute
    // HOME, then from the password database.
    if (config != nullptr && config[0] == '/') return std::string(config) + "/telvaro";
    const char* home = std::getenv("HOME");
    std::string homeDir = home != nullptr && home[0] == '/' ? home : "";
    if (homeDir.empty()) homeDir = PasswordHome();
    return homeDir + "/.config/telvaro";
}

std::string IniFile::ResolvePath(const std::string& fileName) {
    // Any slash means the name is used as given, even a relative one such as "conf/a.ini"; "a.ini"
    // becomes StoreDirectory() + "/a.ini".
    if (fileName.find('/') != std::string::npos) return fileName;
    return StoreDirectory() + "/" + fileName;
}

void IniFile::Parse(std::string_view text) {
    // A byte order mark from an editor is not part of the first line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    Section* current = nullptr;
    while (!text.empty()) {
        // A last line without a newline is still taken; the \r of a CRLF ending is dropped, so
        // Text writes plain \n endings.
        std::size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);

        std::string_view body = Trim(raw);
        // The name runs up to the first ']', trimmed, or to the end of the line if there is none:
        // "[ Main ] ;x" gives "Main", and the whole raw line stays as the header.
        if (!body.empty() && body.front() == '[') {
            std::string_view name = body.substr(1);
            name = name.substr(0, name.find(']'));
            sections_.push_back(Section{std::string(raw), std::string(Trim(name)), {}});
            current = &sections_.back();
            continue;
        }
        Line line{std::string(raw), false, {}, {}};
        std::size_t equals = body.find('=');
        // An entry needs a section, must not be a ';' comment, and needs an '=' that is not its
        // first character; "=x" and any other line is kept only as raw text.
        if (current != nullptr && !body.empty() && body.front() != ';' && equals != 0 &&
            equals != std::string_view::npos) {
            line.IsEntry = true;
            line.Key = std::string(Trim(body.substr(0, equals)));
            line.Value = std::string(Trim(body.substr(equals + 1)));
        }
        // Lines before the first header go to preamble_ and are written back first.
        if (current != nullptr)
            current->Lines.push_back(std::move(line));
        else
            preamble_.push_back(std::move(line.Raw));
    }
}

// With duplicate section names, the first one is used for reads and writes.
IniFile::Section* IniFile::FindSection(std::string_view name) {
    for (Section& s : sections_)
        if (SameText(s.Name, name)) return &s;
    return nullptr;
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
    for (const Section& s : sections_)
        if (SameText(s.Name, name)) return &s;
    return nullptr;
}

const IniFile::Line* IniFile::FindEntry(const Section& section, std::string_view key) {
    for (const Line& line : section.Lines)
        if (line.IsEntry && SameText(line.Key, key)) return &line;
    return nullptr;
}

bool IniFile::SectionExists(std::string_view section) const {
    return FindSection(section) != nullptr;
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
    const Section* s = FindSection(section);
    return s != nullptr && FindEntry(*s, key) != nullptr;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                const std::string& defaultValue) const {
    const Section* s = FindSection(section);
    const Line* entry = s != nullptr ? FindEntry(*s, key) : nullptr;
    // A value wrapped in matching quotes loses one pair.
    return entry != nullptr ? Unquoted(entry->Value) : defaultValue;
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
    const Section* s = FindSection(section);
    const Line* entry = s != nullptr ? FindEntry(*s, key) : nullptr;
    return entry != nullptr ? ParseInteger(Unquoted(entry->Value), defaultValue) : defaultValue;
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
    std::vector<std::string> keys;
    if (const Section* s = FindSection(section))
        for (const Line& line : s->Lines)
            if (line.IsEntry) keys.push_back(line.Key);
    return keys;
}

std::vector<std::string> IniFile::ReadSections() const {
    std::vector<std::string> names;
    for (const Section& s : sections_) names.push_back(s.Name);
    return names;
}

void IniFile::WriteString(std::string_view section, std::string_view key,
                          const std::string& value) {
    // Empty names, '=' in a key, ']' in a section, or line breaks anywhere would change the file's
    // structure once written; the call throws before anything is changed.
    if (Trim(section).empty() || Trim(key).empty() || key.find('=') != std::string_view::npos ||
        section.find_first_of("]\r\n") != std::string_view::npos ||
        key.find_first_of("\r\n") != std::string_view::npos ||
        value.find_first_of("\r\n") != std::string::npos)
        throw framework::Exception("Invalid store entry [" + std::string(section) + "] " +
                                   std::string(key));
    Section* s = FindSection(section);
    if (s == nullptr) {
        // A new section is appended at the end with a header built from its name.
        sections_.push_back(Section{"[" + std::string(section) + "]", std::string(section), {}});
        s = &sections_.back();
    }
    std::string stored = Quoted(value);
    for (Line& line : s->Lines)
        if (line.IsEntry && SameText(line.Key, key)) {
            line.Value = stored;
            // The raw line is rebuilt, so the old spacing is replaced while the stored key keeps
            // its original case.
            line.Raw = line.Key + "=" + stored;
            modified_ = true;
            return;
        }
    // After the section's last entry (or first in an entry-less section), so comments and
    // blank lines that end a section stay at its end.
    auto at = s->Lines.begin();
    // With lines [a=1, ;c, b=2, blank], the new entry goes after b=2 and before the blank line.
    for (auto it = s->Lines.begin(); it != s->Lines.end(); ++it)
        if (it->IsEntry) at = it + 1;
    std::string k(Trim(key));
    s->Lines.insert(at, Line{k + "=" + stored, true, k, stored});
    modified_ = true;
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

// Only the first matching entry is removed; a missing section or key changes nothing and leaves
// modified_ as it was.
void IniFile::DeleteKey(std::string_view section, std::string_view key) {
    Section* s = FindSection(section);
    if (s == nullptr) return;
    for (auto it = s->Lines.begin(); it != s->Lines.end(); ++it)
        if (it->IsEntry && SameText(it->Key, key)) {
            s->Lines.erase(it);
            modified_ = true;
            return;
        }
}

// Removes the first matching section together with all its lines.
void IniFile::EraseSection(std::string_view section) {
    for (auto it = sections_.begin(); it != sections_.end(); ++it)
        if (SameText(it->Name, section)) {
            sections_.erase(it);
            modified_ = true;
            return;
        }
}

// Every line ends with "\n", so a file that ended without a newline gains one.
std::string IniFile::Text() const {
    std::string text;
    for (const std::string& line : preamble_) text += line + "\n";
    for (const Section& s : sections_) {
        text += s.Header + "\n";
        for (const Line& line : s.Lines) text += line.Raw + "\n";
    }
    return text;
}

void IniFile::UpdateFile() {
    // Nothing is written when unchanged, so only reading a store never creates its file.
    if (!modified_) return;
    namespace fs = std::filesystem;
    fs::path target(fileName_);
    fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
    auto fail = [&](int error) {
        throw EFCreateError("Cannot create file \"" + fileName_ + "\". " + os::ErrorText(error));
    };
    std::error_code dirError;
    // Missing parent directories are created first; a failure there becomes EFCreateError with the
    // system's message.
    fs::create_directories(directory, dirError);
    if (dirError) fail(dirError.value());

    try {
        os::WriteFileAtomically(fileName_, Text());
    } catch (const std::system_error& e) {
        fail(e.code().value());
    }
    // Cleared only after a successful write, so a failed UpdateFile can be called again with the
    // same changes.
    modified_ = false;
}

}  // namespace services
