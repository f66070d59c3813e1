/*
 * Keeps TStrings' lines in a vector and sends every change through Changed. Changed either fires
 * OnChange at once or, while BeginUpdate calls are outstanding, only marks the batch so that the
 * final EndUpdate fires it. SetText and LoadFromFile both end in Assign after SplitLines, so text
 * and files are split alike. A sorted list is sorted again on Assign and keeps its order on Add,
 * while Put and Insert are refused for it.
 */
#include "framework/StringList.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "framework/Exceptions.h"
#include "os/ErrorText.h"

namespace framework {

namespace {
// Closes the FILE when the FilePtr leaves scope, including when ThrowOpenError leaves LoadFromFile
// by an exception.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void ThrowOpenError(const std::string& path, int error) {
    throw EFOpenError("Cannot open file \"" + path + "\". " + os::ErrorText(error));
}
}  // namespace

std::vector<std::string> SplitLines(std::string_view text) {
    // A NUL byte ends the text, as it always has for the program's text files.
    text = text.substr(0, text.find('\0'));
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        // The line stops before the break character: "a\r\nb\n" gives "a", then "b" after the LF,
        // and nothing more, because start has reached the end.
        lines.emplace_back(text.substr(start, i - start));
        // CR LF is one break; a lone CR or LF is one too.
        i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    // Text without a final break keeps its last line; empty text gives no lines at all.
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

void TStrings::CheckIndex(int index, int limit) const {
    if (index < 0 || index >= limit)
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

const std::string& TStrings::operator[](int index) const {
    CheckIndex(index, Count());
    return items_[std::size_t(index)];
}

void TStrings::Changed() {
    // Inside an update only the flag is set, so a batch of ten Adds fires OnChange once, at the
    // last EndUpdate.
    if (updateCount_ > 0) {
        changedInUpdate_ = true;
        return;
    }
    OnChange(this);
}

void TStrings::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate is ignored, so the count never goes below zero.
    if (updateCount_ == 0) return;
    if (--updateCount_ == 0 && changedInUpdate_) {
        changedInUpdate_ = false;
        OnChange(this);
    }
}

void TStrings::Put(int index, const std::string& s) {
    if (sorted_) throw EListError("Operation not allowed on sorted list");
    CheckIndex(index, Count());
    items_[std::size_t(index)] = s;
    Changed();
}

int TStrings::Add(const std::string& s) {
    int index = Count();
    // upper_bound puts the new line after any equal ones: adding "b" to ["a", "b", "c"] gives
    // index 2.
    if (sorted_) index = int(std::upper_bound(items_.begin(), items_.end(), s) - items_.begin());
    items_.insert(items_.begin() + index, s);
    Changed();
    return index;
}

void TStrings::Insert(int index, const std::string& s) {
    if (sorted_) throw EListError("Operation not allowed on sorted list");
    // The limit is Count() + 1, so index == Count() is allowed and appends.
    CheckIndex(index, Count() + 1);
    items_.insert(items_.begin() + index, s);
    Changed();
}

void TStrings::Delete(int index) {
    CheckIndex(index, Count());
    items_.erase(items_.begin() + index);
    Changed();
}

void TStrings::Clear() {
    // Clearing a list that is already empty fires no OnChange.
    if (items_.empty()) return;
    items_.clear();
    Changed();
}

int TStrings::IndexOf(std::string_view s) const {
    auto it = std::find(items_.begin(), items_.end(), s);
    return it == items_.end() ? -1 : int(it - items_.begin());
}

void TStrings::SortNow() { std::stable_sort(items_.begin(), items_.end()); }

void TStrings::SetSorted(bool sorted) {
    if (sorted_ == sorted) return;
    sorted_ = sorted;
    // Turning sorting off, or turning it on for lines already in order, moves nothing and fires no
    // event.
    if (sorted_ && !std::is_sorted(items_.begin(), items_.end())) {
        SortNow();
        Changed();
    }
}

std::string TStrings::Text() const {
    std::string text;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += items_[i];
    }
    return text;
}

void TStrings::SetText(std::string_view text) { Assign(SplitLines(text)); }

void TStrings::Assign(const std::vector<std::string>& lines) {
    items_ = lines;
    if (sorted_) SortNow();
    Changed();
}

void TStrings::LoadFromFile(const std::string& path) {
    // errno is cleared first so that a value left over from earlier is not reported for this open.
    errno = 0;
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) ThrowOpenError(path, errno);
    std::string bytes;
    char buffer[8192];
    for (;;) {
        std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
        bytes.append(buffer, n);
        // A short read means either end of file or an error; the ferror check below tells them
        // apart.
        if (n < sizeof buffer) break;
    }
    // A directory opens fine here but cannot be read: to the user it is a file that did not open.
    if (std::ferror(file.get())) ThrowOpenError(path, errno != 0 ? errno : EIO);
    SetText(bytes);
}

}  // namespace framework
