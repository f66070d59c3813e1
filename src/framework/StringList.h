#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/Event.h"
#include "framework/Persistent.h"

namespace framework {

// An ordered list of text lines (UTF-8, or whatever 8-bit text a file held), as combo boxes
// and memos keep their entries. Every change fires OnChange once, unless it happens between
// BeginUpdate and EndUpdate, which then fires it once for the whole batch.
class TStrings : public TPersistent {
public:
    TStrings() = default;
    std::string ClassName() const override { return "TStrings"; }

    int Count() const { return int(items_.size()); }
    bool Empty() const { return items_.empty(); }
    // Bounds-checked: "List index out of bounds (<index>)".
    const std::string& operator[](int index) const;
    const std::string& Strings(int index) const { return (*this)[index]; }
    void Put(int index, const std::string& s);

    // Appends (or, in a sorted list, inserts in order); returns the index the line got.
    int Add(const std::string& s);
    void Insert(int index, const std::string& s);
    void Delete(int index);
    void Clear();
    // First index of an exact match, -1 when there is none.
    int IndexOf(std::string_view s) const;

    // A sorted list keeps its lines in byte order; Insert and Put are refused then, as they
    // would break the order.
    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);

    // The lines joined with CR LF.
    std::string Text() const;
    // Replaces the lines by those of `text`, split at CR LF, LF or CR. A break at the very end
    // does not start another line, so Text round-trips.
    void SetText(std::string_view text);
    // Reads a file of 8-bit text (bytes kept as they are) into the list.
    // "Cannot open file "<path>". <reason>" when it cannot be read.
    void LoadFromFile(const std::string& path);

    const std::vector<std::string>& List() const { return items_; }
    void Assign(const std::vector<std::string>& lines);
    void Assign(const TStrings& other) { Assign(other.items_); }

    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    TNotifyEvent OnChange;

private:
    void CheckIndex(int index, int limit) const;
    void Changed();
    void SortNow();

    std::vector<std::string> items_;
    bool sorted_ = false;
    int updateCount_ = 0;
    bool changedInUpdate_ = false;
};

// Splits text at CR LF, LF and CR; a final break ends the last line.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace framework
