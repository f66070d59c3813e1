/*
 * Drives expat over an XMLTV document and reduces it to the programmes of the user's stations.
 * Element depth gives meaning: depth 1 must be tv, depth 2 is a channel or programme, depth 3 a
 * text of it, and character data is collected only for the texts StartText chooses. Each channel
 * goes to the ChannelMatcher when it closes; each programme, when it closes, is mapped through the
 * matcher to stations, shifted, tested against the window and handed to the GuideBuilder. The
 * first failure sets error_ and stops the parser, after which Feed only returns false.
 */
#include "guide/XmltvReader.h"

#include <expat.h>

#include <climits>
#include <cstring>

namespace guide {

namespace {

// The most display names a channel keeps, and the longest text any element keeps while it is
// read (more is dropped as it comes, so a runaway element costs nothing).
constexpr std::size_t MaxDisplayNames = 8;
constexpr std::size_t MaxDisplayName = 256;
// A few bytes past MaxDescription are kept so CutAtCharacter sees the byte at the limit and can
// back off a split character; text read to exactly 2048 bytes would be kept whole even if it ended
// mid-sequence.
constexpr std::size_t TextReadLimit = GuideBuilder::MaxDescription + 8;

// expat passes attributes as name, value pairs ended by a null name.
const char* Attribute(const char** attributes, const char* name) {
    for (const char** a = attributes; *a != nullptr; a += 2)
        if (std::strcmp(a[0], name) == 0) return a[1];
    return nullptr;
}

}  // namespace

// Holds the expat handle and frees it with the reader, which keeps expat's types out of the
// header.
struct XmltvReader::Parser {
    XML_Parser Handle = nullptr;
    ~Parser() {
        if (Handle != nullptr) XML_ParserFree(Handle);
    }
};

XmltvReader::XmltvReader(const std::vector<GuideStation>& stations, GuideWindow window)
    : stations_(stations),
      window_(window),
      matcher_(stations),
      builder_(stations.size()),
      parser_(std::make_unique<Parser>()) {
    // A null encoding lets expat take it from the document itself.
    parser_->Handle = XML_ParserCreate(nullptr);
    if (parser_->Handle == nullptr) throw std::bad_alloc();
    // The handlers reach the reader through this pointer, so the reader must not move; copying is
    // deleted and no move is declared.
    XML_SetUserData(parser_->Handle, this);
    // External parameter entities, and so external DTD subsets, are never read.
    XML_SetParamEntityParsing(parser_->Handle, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetElementHandler(
        parser_->Handle,
        [](void* self, const XML_Char* name, const XML_Char** attributes) {
            static_cast<XmltvReader*>(self)->StartElement(name, attributes);
        },
        [](void* self, const XML_Char* name) {
            static_cast<XmltvReader*>(self)->EndElement(name);
        });
    XML_SetCharacterDataHandler(parser_->Handle, [](void* self, const XML_Char* data, int length) {
        static_cast<XmltvReader*>(self)->Characters(data, length);
    });
}

XmltvReader::~XmltvReader() = default;

bool XmltvReader::Feed(const char* data, std::size_t size, bool last) {
    if (!error_.empty()) return false;
    // expat takes an int's worth at a time.
    while (size > 0 || last) {
        // A 64-bit size is fed in pieces that fit expat's int length.
        const std::size_t piece = std::min<std::size_t>(size, INT_MAX / 2);
        // Only the last piece of a last call is final; a last call with no bytes still makes one
        // final call with an empty piece.
        const bool final = last && piece == size;
        if (XML_Parse(parser_->Handle, data, int(piece), final) == XML_STATUS_ERROR) {
            // When Fail stopped the parser its message is already set and is kept over expat's.
            if (error_.empty()) {
                const XML_Error code = XML_GetErrorCode(parser_->Handle);
                // These codes mean the input ran out mid-document, reported as a cut-short file
                // rather than bad XML.
                if (code == XML_ERROR_NO_ELEMENTS || code == XML_ERROR_UNCLOSED_TOKEN ||
                    code == XML_ERROR_PARTIAL_CHAR)
                    error_ = "the guide ends in the middle (line " +
                             std::to_string(XML_GetCurrentLineNumber(parser_->Handle)) +
                             "): it did not arrive whole";
                else
                    error_ = "the guide is not well-formed XML at line " +
                             std::to_string(XML_GetCurrentLineNumber(parser_->Handle)) + ": " +
                             XML_ErrorString(code);
            }
            return false;
        }
        data += piece;
        size -= piece;
        if (final) break;
    }
    // A document with no root element is not a guide.
    if (last && !rootSeen_ && error_.empty()) error_ = "the file holds no guide";
    return error_.empty();
}

void XmltvReader::Fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    // Stopping makes the pending XML_Parse return an error, which Feed reports with this message.
    XML_StopParser(parser_->Handle, XML_FALSE);
}

void XmltvReader::StartElement(const char* name, const char** attributes) {
    // Every element is counted, so those deeper than 3 are ignored yet still balance EndElement.
    ++depth_;
    if (depth_ == 1) {
        if (std::strcmp(name, "tv") != 0) Fail("the file is XML but not an XMLTV guide");
        rootSeen_ = true;
    } else if (depth_ == 2) {
        StartEntry(name, attributes);
    } else if (depth_ == 3) {
        StartText(name);
    }
}

// A channel or a programme.
void XmltvReader::StartEntry(const char* name, const char** attributes) {
    const auto value = [attributes](const char* key) {
        const char* found = Attribute(attributes, key);
        // A missing attribute reads as empty.
        return std::string(found != nullptr ? found : "");
    };
    if (std::strcmp(name, "channel") == 0) {
        inChannel_ = true;
        channelId_ = value("id");
        displayNames_.clear();
    } else if (std::strcmp(name, "programme") == 0) {
        // The channels come first in a guide: from the first programme on, who takes which
        // channel is settled.
        matcher_.Settle();
        inProgramme_ = true;
        start_ = value("start");
        stop_ = value("stop");
        programmeChannel_ = value("channel");
        title_.clear();
        description_.clear();
        haveTitle_ = haveDescription_ = false;
    }
}

// A text of the channel or programme being read: the ones kept are collected.
void XmltvReader::StartText(const char* name) {
    text_ = Text::None;
    // Display names past the eighth are not read.
    if (inChannel_ && std::strcmp(name, "display-name") == 0 &&
        displayNames_.size() < MaxDisplayNames) {
        displayNames_.emplace_back();
        text_ = Text::DisplayName;
    } else if (inProgramme_ && std::strcmp(name, "title") == 0 && !haveTitle_) {
        // The first title and description are the guide's own language's.
        text_ = Text::Title;
    } else if (inProgramme_ && std::strcmp(name, "desc") == 0 && !haveDescription_) {
        text_ = Text::Description;
    }
}

void XmltvReader::Characters(const char* data, int length) {
    std::string* target = nullptr;
    std::size_t limit = TextReadLimit;
    switch (text_) {
        case Text::None: return;
        case Text::DisplayName:
            target = &displayNames_.back();
            limit = MaxDisplayName;
            break;
        case Text::Title: target = &title_; break;
        case Text::Description: target = &description_; break;
    }
    // expat may split one text over several calls, so pieces are appended and bytes past the limit
    // dropped as they come; text of elements nested inside a kept one is appended too, as text_
    // changes only at depth 3.
    if (target->size() < limit)
        target->append(data, std::min(std::size_t(length), limit - target->size()));
}

void XmltvReader::EndElement(const char*) {
    if (depth_ == 3) {
        if (text_ == Text::Title) haveTitle_ = true;
        if (text_ == Text::Description) haveDescription_ = true;
        text_ = Text::None;
    } else if (depth_ == 2) {
        // A channel is handed over only when it closes, with all its display names.
        if (inChannel_) matcher_.AddChannel(channelId_, displayNames_);
        if (inProgramme_) EndProgramme();
        inChannel_ = inProgramme_ = false;
    } else if (depth_ == 1) {
        // A guide with channels but no programmes still settles the matcher at its end.
        matcher_.Settle();
    }
    --depth_;
}

void XmltvReader::EndProgramme() {
    ++programmesSeen_;
    const std::vector<std::size_t>& stations = matcher_.StationsOf(programmeChannel_);
    // Programmes of unmatched channels count as seen, but their times are not parsed.
    if (stations.empty()) return;
    const std::optional<UnixTime> start = ParseGuideTime(start_);
    if (!start) return;
    // An unreadable stop counts as no stop.
    const UnixTime stop = ParseGuideTime(stop_).value_or(0);
    for (std::size_t s : stations) {
        // The shift applies per station, so stations sharing a channel may place one programme at
        // different times.
        const UnixTime shift = UnixTime(stations_[s].ShiftMinutes) * 60;
        const UnixTime from = *start + shift;
        const UnixTime to = stop != 0 ? stop + shift : 0;
        // One without a stop is kept while it starts inside the window: its end comes later.
        if (from > window_.To || (to != 0 && to < window_.From) ||
            (to == 0 && from < window_.From - 86400))
            continue;
        // Example: with the window starting at noon, a programme without a stop that starts 23
        // hours earlier is kept, one that starts 25 hours earlier is not.
        builder_.Add(s, from, to, title_, description_);
    }
}

}  // namespace guide
