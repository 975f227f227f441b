// exportscan.cpp - one pass over a REGEDIT4 export: blocks in, physical
// lines, continued lines joined where they are wanted, sections and values
// out to the visitor.
#include "exportscan.h"

#include <istream>

namespace host {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// "HKEY_", in any case: every root of a registry export starts so.
bool IsRootName(std::string_view start)
{
    const char root[] = "hkey_";
    if (start.size() != 5)
        return false;
    for (size_t i = 0; i < 5; i++)
        if ((start[i] | 0x20) != root[i] && !(start[i] == '_' && root[i] == '_'))
            return false;
    return true;
}

// The physical lines of a stream, read a block at a time. A line handed
// out stays valid until the next call.
class LineReader {
public:
    explicit LineReader(std::istream &in) : in_(in) {}

    bool Next(std::string_view &line, bool &crlf)
    {
        for (;;) {
            size_t nl = buffer_.find('\n', pos_);
            if (nl != std::string::npos) {
                line = std::string_view(buffer_).substr(pos_, nl - pos_);
                pos_ = nl + 1;
                crlf = !line.empty() && line.back() == '\r';
                if (crlf)
                    line.remove_suffix(1);
                return true;
            }
            if (end_) {
                if (pos_ >= buffer_.size())
                    return false;
                line = std::string_view(buffer_).substr(pos_);
                pos_ = buffer_.size();
                crlf = false;
                if (!line.empty() && line.back() == '\r')
                    line.remove_suffix(1);
                return true;
            }
            Fill();
        }
    }

    // The first bytes of the stream, read ahead (for the byte-order mark).
    std::string_view Peek(size_t n)
    {
        while (buffer_.size() - pos_ < n && !end_)
            Fill();
        return std::string_view(buffer_).substr(pos_, n);
    }

    size_t Bytes() const { return bytes_; }

private:
    void Fill()
    {
        buffer_.erase(0, pos_);
        pos_ = 0;
        size_t had = buffer_.size();
        buffer_.resize(had + kScanBlock);
        in_.read(&buffer_[had], std::streamsize(kScanBlock));
        size_t got = size_t(in_.gcount());
        buffer_.resize(had + got);
        bytes_ += got;
        end_ = got == 0 || !in_;
    }

    std::istream &in_;
    std::string buffer_;
    size_t pos_ = 0;
    size_t bytes_ = 0;
    bool end_ = false;
};

// A quoted name at the start of s, unescaped; s moved past its closing
// quote. False when it is not closed.
bool TakeQuoted(std::string_view &s, std::string &out)
{
    out.clear();
    size_t i = 1;
    while (i < s.size()) {
        char c = s[i++];
        if (c == '"') {
            s.remove_prefix(i);
            return true;
        }
        if (c == '\\' && i < s.size())
            c = s[i++];
        out += c;
    }
    return false;
}

// The scan itself: the state between lines.
class Scanner {
public:
    Scanner(std::istream &in, ExportVisitor &visitor) : reader_(in), visitor_(visitor) {}

    ExportShape Run()
    {
        std::string_view mark = reader_.Peek(3);
        if (mark.size() >= 2 && mark[0] == '\xFF' && mark[1] == '\xFE') {
            shape_.unicode = true;
            return shape_;
        }
        std::string_view physical;
        bool crlf;
        while (reader_.Next(physical, crlf)) {
            ++shape_.lines;
            shape_.crlfLines += crlf ? 1 : 0;
            if (shape_.lines == 1 && physical.substr(0, 3) == "\xEF\xBB\xBF")
                physical.remove_prefix(3); // a stray UTF-8 mark, as the sim's reader allows
            Line(Trim(physical), int(shape_.lines));
        }
        if (continuing_ && wanted_)
            Value(logical_, logicalStart_);
        shape_.bytes = reader_.Bytes();
        return shape_;
    }

private:
    void Line(std::string_view line, int n)
    {
        if (continuing_) {
            Continuation(line);
            return;
        }
        if (line.empty() || line.front() == ';')
            return;
        if (!seenFirst_) {
            seenFirst_ = true;
            if (line == "REGEDIT4") {
                shape_.header = true;
                return;
            }
            if (line.front() != '[')
                shape_.firstLine = std::string(line);
        }
        if (line.front() == '[') {
            SectionLine(line, n); // a key name can't end in a backslash: never continued
            return;
        }
        if (line.back() == '\\') {
            continuing_ = true;
            if (wanted_) {
                logical_.assign(line.data(), line.size() - 1);
                logicalStart_ = n;
            }
            return;
        }
        if (wanted_)
            Value(line, n);
    }

    void Continuation(std::string_view line)
    {
        bool more = !line.empty() && line.back() == '\\';
        if (wanted_)
            logical_.append(line.data(), line.size() - (more ? 1 : 0));
        if (more)
            return;
        continuing_ = false;
        if (wanted_)
            Value(logical_, logicalStart_);
    }

    void SectionLine(std::string_view line, int n)
    {
        wanted_ = false;
        if (line.size() < 2 || line.back() != ']')
            return;
        std::string_view path = line.substr(1, line.size() - 2);
        bool deleting = !path.empty() && path.front() == '-';
        if (deleting)
            path.remove_prefix(1);
        if (IsRootName(path.substr(0, 5)))
            ++shape_.sections;
        wanted_ = visitor_.Section(path, deleting, n) && !deleting;
    }

    void Value(std::string_view line, int n)
    {
        if (line.empty())
            return;
        if (line.front() == '@') {
            name_.clear();
            line.remove_prefix(1);
        } else if (line.front() != '"' || !TakeQuoted(line, name_)) {
            return;
        }
        line = Trim(line);
        if (line.empty() || line.front() != '=')
            return;
        visitor_.Value(name_, Trim(line.substr(1)), n);
    }

    LineReader reader_;
    ExportVisitor &visitor_;
    ExportShape shape_;
    bool seenFirst_ = false;
    bool wanted_ = false;     // the current section's values go to the visitor
    bool continuing_ = false; // the last line ended in a backslash
    std::string logical_;     // a wanted value line with its continuations
    int logicalStart_ = 0;
    std::string name_;
};

} // namespace

ExportShape ScanExport(std::istream &in, ExportVisitor &visitor)
{
    return Scanner(in, visitor).Run();
}

std::optional<std::string> QuotedText(std::string_view data)
{
    data = Trim(data);
    if (data.size() < 2 || data.front() != '"')
        return std::nullopt;
    std::string text;
    if (!TakeQuoted(data, text) || !Trim(data).empty())
        return std::nullopt;
    return text;
}

} // namespace host
