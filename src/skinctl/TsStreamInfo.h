#pragma once

#include <string>
#include <utility>
#include <vector>

#include "skinctl/TsStreamMessage.h"

namespace skinctl {

// What is known of the stream, laid over the video as a small table: a title line, then one
// row a fact, its name on the left and its value beside it. Looks and stacks as the stream's
// message does (a native window of its own, the same face); its message is the title, and an
// empty one hides it.
class TsStreamInfo : public TsStreamMessage {
public:
    // A fact's name and its value.
    using Row = std::pair<std::string, std::string>;

    static constexpr int LineHeight = 15;
    static constexpr int Padding = 6;
    // The names' column; the values start after it.
    static constexpr int LabelWidth = 78;
    static constexpr int PreferredWidth = 260;

    explicit TsStreamInfo(framework::TComponent* owner);
    std::string ClassName() const override { return "TsStreamInfo"; }

    // Repaints only when a row changed: the table is refreshed every second.
    void SetRows(std::vector<Row> rows);
    const std::vector<Row>& Rows() const { return rows_; }
    // The title and every row.
    int PreferredHeight() const;

    void Paint(platform::Canvas& canvas) override;

private:
    std::vector<Row> rows_;
};

}  // namespace skinctl
