#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "guide/ChannelMatcher.h"
#include "guide/GuideStation.h"
#include "guide/ProgrammeGuide.h"

namespace guide {

// The span of time a guide keeps: programmes that end before From or start after To are left
// out as they are read.
struct GuideWindow {
    UnixTime From = 0;
    UnixTime To = 0;
};

// Reads an XMLTV guide as it arrives, piece by piece, with a streaming parser: nothing but the
// programmes of the user's stations within the window is kept, so a guide of any size is read
// in the memory its kept part needs. Entities of the document's own DTD are expanded by the
// parser within its amplification limits; nothing outside the document is ever loaded.
class XmltvReader {
public:
    XmltvReader(const std::vector<GuideStation>& stations, GuideWindow window);
    ~XmltvReader();
    XmltvReader(const XmltvReader&) = delete;
    XmltvReader& operator=(const XmltvReader&) = delete;

    // The next piece of the document; `last` with the final one. False once the document
    // turned out broken or not a guide: Error() says how and where.
    bool Feed(const char* data, std::size_t size, bool last);
    const std::string& Error() const { return error_; }

    std::size_t ChannelsSeen() const { return matcher_.ChannelsSeen(); }
    std::size_t ProgrammesSeen() const { return programmesSeen_; }
    std::size_t ProgrammesKept() const { return builder_.Added(); }
    ProgrammeGuide Finish() { return builder_.Finish(); }

private:
    struct Parser;
    enum class Text { None, DisplayName, Title, Description };

    void StartElement(const char* name, const char** attributes);
    void StartEntry(const char* name, const char** attributes);
    void StartText(const char* name);
    void EndElement(const char* name);
    void Characters(const char* data, int length);
    void EndProgramme();
    void Fail(std::string message);

    const std::vector<GuideStation>& stations_;
    GuideWindow window_;
    ChannelMatcher matcher_;
    GuideBuilder builder_;
    std::unique_ptr<Parser> parser_;
    std::string error_;
    int depth_ = 0;
    bool rootSeen_ = false;
    // The element being read at depth 2 (a channel or a programme) and its text child.
    bool inChannel_ = false, inProgramme_ = false;
    Text text_ = Text::None;
    std::string channelId_;
    std::vector<std::string> displayNames_;
    std::string start_, stop_, programmeChannel_, title_, description_;
    bool haveTitle_ = false, haveDescription_ = false;
    std::size_t programmesSeen_ = 0;
};

}  // namespace guide
