/*
 * Reads, walks and writes index files that hold several B-trees, one per tag, in fixed-size blocks
 * addressed by page number. ReadMdxLayout checks the file header and the tag headers and keeps
 * their raw bytes beside the parsed fields; WalkMdxTag relies on those checks when it descends a
 * tree. NewMdxLayout builds the same structure in memory for a new file, with page numbers still
 * open. WriteMdx takes a layout and the key lists, builds each tree from the leaves up and fills
 * the page numbers in. Reading goes through a callback, writing straight to a file descriptor, and
 * format errors and failed writes end in exceptions.
 */
#include "MdxFormat.h"

#include "DbError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <unordered_set>

namespace dbase {

namespace {

[[noreturn]] void Damaged(const std::string& path, const std::string& what)
{
    throw DbError(rc::IndexDamaged, "Index file " + path + " is damaged: " + what);
}

// Text up to the first zero byte, or all max bytes when there is none. A result of full length
// therefore means the terminator is missing, which the tag name check uses.
std::string CString(const std::uint8_t* p, std::size_t max)
{
    std::size_t n = 0;
    while (n < max && p[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// Pages 0 to 3 belong to the file header, so a link of 0 fails here too. The product is taken in
// 64 bits because a large page number from a damaged file would wrap in 32 and seem to fit.
bool BlockFits(std::uint32_t page, std::uint32_t blockBytes, std::uint64_t fileSize)
{
    return page >= 4 && std::uint64_t(page) * kMdxPage + blockBytes <= fileSize;
}

} // namespace

// Every offset and size that WalkMdxTag later uses without checking is validated here, so a layout
// should not reach it any other way with unchecked numbers. The read callback reports failure by
// returning false.
MdxLayout ReadMdxLayout(const MdxReader& read, std::uint64_t fileSize, const std::string& path)
{
    MdxLayout L;
    if (fileSize < kMdxHeadBytes)
        Damaged(path, "file too short");
    L.Head.resize(kMdxHeadBytes);
    if (!read(0, L.Head.data(), kMdxHeadBytes))
        Damaged(path, "cannot read the header");
    const std::uint8_t* h = L.Head.data();
    if (h[0] != 0x02)
        Damaged(path, "unknown version byte");
    L.BlockPages = GetU16(h + 20);
    L.BlockBytes = GetU16(h + 22);
    // The lower bound also matters for the tag headers: their last field read below ends at byte
    // 983, which needs a block of 1024 bytes.
    if (L.BlockPages < 2 || L.BlockPages > 63 || L.BlockBytes != L.BlockPages * kMdxPage)
        Damaged(path, "bad block size");
    const unsigned ntags = GetU16(h + 28);
    if (ntags > kMdxMaxTags)
        Damaged(path, "too many tags");
    for (unsigned i = 0; i < ntags; ++i) {
        const std::uint8_t* s = h + 544 + 32 * i;
        MdxTag t;
        t.HeaderPage = GetU32(s);
        // The field has 11 bytes, so 11 characters back means no terminator was found, and the
        // next check refuses that as well as an empty name.
        t.Name = CString(s + 4, 11);
        if (t.Name.empty() || t.Name.size() > 10)
            Damaged(path, "bad tag name in slot " + std::to_string(i + 1));
        if (!BlockFits(t.HeaderPage, L.BlockBytes, fileSize))
            Damaged(path, "tag " + t.Name + " has its header outside the file");
        std::vector<std::uint8_t> b(L.BlockBytes);
        if (!read(std::uint64_t(t.HeaderPage) * kMdxPage, b.data(), b.size()))
            Damaged(path, "cannot read the header of tag " + t.Name);
        t.RootPage = GetU32(b.data());
        t.KeyFormat = b[8];
        t.KeyType = static_cast<char>(b[9]);
        t.KeyLength = GetU16(b.data() + 12);
        t.MaxKeys = GetU16(b.data() + 14);
        t.ItemLength = GetU16(b.data() + 18);
        // Writers mark a unique tag by its flag (bytes 22-23) or by the key
        // format bit 0x40; either one makes it unique.
        t.Unique = b[23] != 0 || b[22] != 0 || (t.KeyFormat & 0x40) != 0;
        t.Descending = (t.KeyFormat & 0x08) != 0;
        t.Expression = CString(b.data() + 24, 221);
        t.HasFor = b[245] != 0;
        t.ForExpression = CString(b.data() + 762, 221);
        const std::string tagName = "tag " + t.Name;
        if (t.KeyType != 'C' && t.KeyType != 'N' && t.KeyType != 'D')
            Damaged(path, tagName + " has an unknown key type");
        // Numeric and date lengths are fixed by the key encoding, 12-byte BCD and 8-byte doubles.
        // Only character keys vary.
        if (t.KeyLength == 0 || t.KeyLength > 254 || (t.KeyType == 'N' && t.KeyLength != 12) ||
            (t.KeyType == 'D' && t.KeyLength != 8))
            Damaged(path, tagName + " has a bad key length");
        // Each item is a 4-byte number, a record in a leaf or a child page above it, followed by
        // the key. Anything beyond that is padding.
        if (t.ItemLength < t.KeyLength + 4)
            Damaged(path, tagName + " has a bad key item length");
        // The 12 bytes are the 8 at the start of a node plus the 4-byte link after its last item.
        // This keeps that link inside the block even in a full node, where WalkMdxTag reads it.
        if (t.MaxKeys == 0 || 12 + std::uint32_t(t.MaxKeys) * t.ItemLength > L.BlockBytes)
            Damaged(path, tagName + " has a bad number of keys per node");
        if (t.Expression.empty())
            Damaged(path, tagName + " has no key expression");
        // Tags and TagHeaders share one index. The raw block is kept so that WriteMdx can patch it
        // and carry over the bytes that are not parsed here.
        L.Tags.push_back(t);
        L.TagHeaders.push_back(std::move(b));
    }
    return L;
}

// Visits the leaf entries from left to right, using a stack of loaded nodes instead of recursion.
// The key pointer given to visit points into a node buffer that is freed when the leaf is popped,
// so a visitor must copy what it wants to keep. Keys in upper nodes are not visited. A tag index
// out of range throws std::out_of_range.
void WalkMdxTag(const MdxReader& read, std::uint64_t fileSize, const MdxLayout& L, std::size_t tag,
                const std::string& path, const std::function<void(std::uint32_t, const std::uint8_t*)>& visit)
{
    const MdxTag& t = L.Tags.at(tag);
    struct Frame {
        std::vector<std::uint8_t> node;
        std::uint32_t count;
        std::uint32_t next; // next child to descend into (0..count)
    };
    std::vector<Frame> stack;
    std::unordered_set<std::uint32_t> seen;
    auto load = [&](std::uint32_t page) {
        if (!BlockFits(page, L.BlockBytes, fileSize))
            Damaged(path, "tag " + t.Name + " links to a page outside the file");
        // A page may be reached once per walk. This stops cycles, and also two parents sharing a
        // child, which would report its records twice.
        if (!seen.insert(page).second)
            Damaged(path, "tag " + t.Name + " has a node linked twice");
        if (stack.size() >= 64)
            Damaged(path, "tag " + t.Name + " is too deep");
        Frame f;
        f.node.resize(L.BlockBytes);
        if (!read(std::uint64_t(page) * kMdxPage, f.node.data(), f.node.size()))
            Damaged(path, "cannot read a node of tag " + t.Name);
        f.count = GetU32(f.node.data());
        // Must come before any item is touched: the count locates the trailing link, and a larger
        // one would point past the buffer.
        if (f.count > t.MaxKeys)
            Damaged(path, "a node of tag " + t.Name + " holds too many keys");
        f.next = 0;
        stack.push_back(std::move(f));
    };
    load(t.RootPage);
    while (!stack.empty()) {
        Frame& f = stack.back();
        const std::uint8_t* base = f.node.data() + 8;
        // The link after the last item tells the node kinds apart: zero marks a leaf, anything
        // else is the rightmost child. An empty leaf has count 0 and link 0 and visits nothing.
        const std::uint32_t right = GetU32(base + std::size_t(f.count) * t.ItemLength);
        if (right == 0) {
            for (std::uint32_t i = 0; i < f.count; ++i) {
                const std::uint8_t* e = base + std::size_t(i) * t.ItemLength;
                visit(GetU32(e), e + 4);
            }
            stack.pop_back();
            continue;
        }
        // A node with count keys has count + 1 children, numbered 0 to count, the last being the
        // trailing link. With 2 keys, next runs through 0, 1 and 2, and at 3 the node is finished.
        if (f.next > f.count) {
            stack.pop_back();
            continue;
        }
        const std::uint32_t child = f.next < f.count ? GetU32(base + std::size_t(f.next) * t.ItemLength) : right;
        // Advance before load: load pushes onto the stack, which may move its frames and leave f
        // dangling.
        ++f.next;
        load(child);
    }
}

namespace {

// Cuts the name to max - 1 bytes, so the field keeps a terminating zero; the unused rest is
// zeroed.
void PutName(std::uint8_t* p, const std::string& name, std::size_t max)
{
    std::memset(p, 0, max);
    std::memcpy(p, name.data(), std::min(name.size(), max - 1));
}

// Changes ASCII letters only and does not depend on the locale; other bytes pass unchanged.
std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return s;
}

// Binary tree of tags by name, recorded in the slots' link bytes.
void LinkTags(std::uint8_t* head, const std::vector<MdxTag>& tags)
{
    for (std::size_t i = 0; i < tags.size(); ++i) {
        std::uint8_t* s = head + 544 + 32 * i;
        s[16] = s[17] = s[18] = 0;
    }
    // Links are slot numbers counted from 1, with 0 for none: byte 16 leads to smaller names, byte
    // 17 to equal or larger ones, byte 18 back to the parent. For tags B, A, C, slot 1 gets 2 and
    // 3 in bytes 16 and 17, and slots 2 and 3 get 1 in byte 18.
    for (std::size_t i = 1; i < tags.size(); ++i) {
        std::size_t node = 0;
        while (true) {
            std::uint8_t* s = head + 544 + 32 * node;
            const bool less = tags[i].Name < tags[node].Name;
            std::uint8_t& link = less ? s[16] : s[17];
            if (link == 0) {
                link = static_cast<std::uint8_t>(i + 1);
                head[544 + 32 * i + 18] = static_cast<std::uint8_t>(node + 1);
                break;
            }
            node = link - 1u;
        }
    }
}

// Collects sequential output and writes it in pieces of about 1 MiB. There is no flush on
// destruction, so Flush must be called at the end. The path is held by reference and must outlive
// the writer.
class BlockWriter {
public:
    BlockWriter(int fd, const std::string& path) : fd(fd), path(path) { buf.reserve(1 << 20); }
    void Append(const std::uint8_t* p, std::size_t n)
    {
        buf.insert(buf.end(), p, p + n);
        if (buf.size() >= (1u << 20))
            Flush();
    }
    void Flush()
    {
        WriteAt(buf.data(), buf.size(), offset);
        offset += buf.size();
        buf.clear();
    }
    // Writes at a given place without touching the buffer or offset. A short write continues with
    // the rest, an interrupted one is repeated, and a write of zero bytes is reported as a full
    // disk rather than looping forever.
    void WriteAt(const std::uint8_t* p, std::size_t n, std::uint64_t at)
    {
        while (n > 0) {
            const ssize_t w = ::pwrite(fd, p, n, static_cast<off_t>(at));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                ThrowOsError(rc::WriteFailed, "Cannot write the index file", path, w < 0 ? errno : ENOSPC);
            p += w;
            n -= static_cast<std::size_t>(w);
            at += static_cast<std::uint64_t>(w);
        }
    }
    std::uint64_t offset = 0;

private:
    int fd;
    const std::string& path;
    std::vector<std::uint8_t> buf;
};

} // namespace

// Page numbers, leaf links and dates are left for WriteMdx to fill in.
MdxLayout NewMdxLayout(const std::string& baseName, const std::vector<MdxTagDef>& defs)
{
    if (defs.size() > kMdxMaxTags)
        throw DbError(rc::InvalidParam, "Too many index tags");
    MdxLayout L;
    L.Head.assign(kMdxHeadBytes, 0);
    std::uint8_t* h = L.Head.data();
    h[0] = 0x02;
    PutName(h + 4, Upper(baseName).substr(0, 15), 16);
    PutU16(h + 20, 2);
    PutU16(h + 22, 1024);
    h[24] = 0x01;
    h[25] = 0x30;
    h[26] = 0x20;
    h[31] = 0x1B;
    h[512 + 17] = 0x01;
    for (std::size_t i = 0; i < defs.size(); ++i) {
        const MdxTagDef& d = defs[i];
        MdxTag t;
        t.Name = Upper(d.Name).substr(0, 10);
        t.KeyType = d.KeyType;
        // The caller's KeyLength counts only for keys that are neither numeric nor date.
        t.KeyLength = d.KeyType == 'N' ? 12 : d.KeyType == 'D' ? 8 : d.KeyLength;
        if (t.KeyLength == 0 || t.KeyLength > 100)
            throw DbError(rc::InvalidParam, "Bad key length for tag " + t.Name);
        // Rounds number plus key up to a multiple of 4. A 10-byte key gives 17 / 4 * 4 = 16, and
        // then 1012 / 16 = 63 keys per node, using 12 + 63 * 16 = 1020 of the 1024 bytes.
        t.ItemLength = static_cast<std::uint16_t>((t.KeyLength + 4 + 3) / 4 * 4);
        t.MaxKeys = static_cast<std::uint16_t>((1024 - 12) / t.ItemLength);
        t.Descending = d.Descending;
        t.Unique = d.Unique;
        // A descending unique tag gets 0x58. ReadMdxLayout takes both properties back from these
        // bits.
        t.KeyFormat = static_cast<std::uint8_t>(0x10 | (d.Descending ? 0x08 : 0) | (d.Unique ? 0x40 : 0));
        t.Expression = d.Expression;
        t.ForExpression = d.ForExpression;
        t.HasFor = !d.ForExpression.empty();
        // With 220 characters at most, a zero from the cleared block still ends each 221-byte
        // field.
        if (t.Expression.size() > 220 || t.ForExpression.size() > 220)
            throw DbError(rc::InvalidParam, "Key expression too long for tag " + t.Name);

        std::uint8_t* s = h + 544 + 32 * i;
        PutName(s + 4, t.Name, 11);
        s[15] = 0x10;
        s[19] = 0x02;
        s[20] = static_cast<std::uint8_t>(t.KeyType);

        std::vector<std::uint8_t> b(1024, 0);
        b[8] = t.KeyFormat;
        b[9] = static_cast<std::uint8_t>(t.KeyType);
        b[11] = 0x1B;
        PutU16(b.data() + 12, t.KeyLength);
        PutU16(b.data() + 14, t.MaxKeys);
        PutU16(b.data() + 16, t.KeyType == 'D' ? 1 : 0);
        PutU16(b.data() + 18, t.ItemLength);
        b[23] = d.Unique ? 0x40 : 0;
        std::memcpy(b.data() + 24, t.Expression.data(), t.Expression.size());
        b[245] = t.HasFor ? 1 : 0;
        b[480] = d.BareField ? 1 : 0;
        std::memcpy(b.data() + 762, t.ForExpression.data(), t.ForExpression.size());
        L.Tags.push_back(t);
        L.TagHeaders.push_back(std::move(b));
    }
    PutU16(h + 28, static_cast<std::uint16_t>(defs.size()));
    return L;
}

// Keys must arrive already in index order, since nothing is sorted or compared here; entry i is
// Records[i] with KeyLength bytes at i * KeyLength in Keys. The layout is taken by value because
// its headers are patched on the way.
void WriteMdx(int fd, MdxLayout L, const std::vector<MdxTagKeys>& keys, const Date& date, const std::string& path)
{
    if (keys.size() != L.Tags.size())
        throw DbError(rc::InvalidParam, "Index keys do not match the tags of " + path);
    const std::uint32_t b = L.BlockPages;
    const std::uint32_t bytes = L.BlockBytes;
    BlockWriter out(fd, path);
    // Room for the header and the tag header blocks, written last.
    std::vector<std::uint8_t> zero(kMdxHeadBytes + std::size_t(bytes) * L.Tags.size(), 0);
    out.Append(zero.data(), zero.size());
    // Node pages follow the tag headers. With 2-page blocks and 3 tags, the headers sit at pages
    // 4, 6 and 8 and the first node at 10. This must match the zeros appended above, as page
    // numbers are counted here and not taken from the writer.
    std::uint32_t nextPage = 4 + b * static_cast<std::uint32_t>(L.Tags.size());
    std::vector<std::uint8_t> node(bytes);

    for (std::size_t ti = 0; ti < L.Tags.size(); ++ti) {
        MdxTag& t = L.Tags[ti];
        const MdxTagKeys& k = keys[ti];
        t.HeaderPage = 4 + b * static_cast<std::uint32_t>(ti);
        struct Child {
            std::uint32_t page;
            std::size_t lastKey; // entry index of its last key
        };
        std::vector<Child> level;
        std::uint32_t nodes = 0;
        auto emit = [&]() {
            out.Append(node.data(), node.size());
            ++nodes;
            // Moves nextPage on and returns its former value, the page of the block just appended.
            return nextPage += b, nextPage - b;
        };
        // Leaves, filled up to MaxKeys entries; an empty tag gets one empty leaf.
        const std::size_t n = k.Count();
        std::size_t i = 0;
        do {
            const std::size_t c = std::min<std::size_t>(t.MaxKeys, n - i);
            // Besides removing the previous node's data, this leaves the link after the last item
            // at zero, which is what marks a leaf.
            std::fill(node.begin(), node.end(), 0);
            PutU32(node.data(), static_cast<std::uint32_t>(c));
            for (std::size_t e = 0; e < c; ++e) {
                std::uint8_t* p = node.data() + 8 + e * t.ItemLength;
                PutU32(p, k.Records[i + e]);
                std::memcpy(p + 4, k.Keys.data() + (i + e) * t.KeyLength, t.KeyLength);
            }
            const std::uint32_t page = emit();
            level.push_back({page, c ? i + c - 1 : 0});
            i += c;
        } while (i < n);
        const std::uint32_t firstLeaf = level.front().page, lastLeaf = level.back().page;
        // Upper levels: at most MaxKeys + 1 children per parent, at least 2.
        const std::size_t fan = std::size_t(t.MaxKeys) + 1;
        while (level.size() > 1) {
            std::vector<std::size_t> sizes;
            for (std::size_t left = level.size(); left > 0;) {
                const std::size_t s = std::min(fan, left);
                sizes.push_back(s);
                left -= s;
            }
            // Avoids a last parent with a single child by sharing with its neighbour. With a fan
            // of 64 and 65 children, the sizes 64 and 1 become 33 and 32.
            if (sizes.size() > 1 && sizes.back() == 1) {
                const std::size_t total = sizes[sizes.size() - 2] + 1;
                sizes[sizes.size() - 2] = total - total / 2;
                sizes.back() = total / 2;
            }
            std::vector<Child> up;
            std::size_t at = 0;
            for (std::size_t s : sizes) {
                std::fill(node.begin(), node.end(), 0);
                PutU32(node.data(), static_cast<std::uint32_t>(s - 1));
                // Each child but the last is stored with the last key beneath it; the last goes in
                // the trailing link without a key. With 63 keys per leaf, 130 entries make leaves
                // of 63, 63 and 4, and the root holds keys 62 and 125 plus a link to the third
                // leaf.
                for (std::size_t e = 0; e + 1 < s; ++e) {
                    std::uint8_t* p = node.data() + 8 + e * t.ItemLength;
                    PutU32(p, level[at + e].page);
                    std::memcpy(p + 4, k.Keys.data() + level[at + e].lastKey * t.KeyLength, t.KeyLength);
                }
                PutU32(node.data() + 8 + (s - 1) * t.ItemLength, level[at + s - 1].page);
                const std::uint32_t page = emit();
                // The last child's key, not stored in this node, is passed up so that the next
                // level can use it as separator.
                up.push_back({page, level[at + s - 1].lastKey});
                at += s;
            }
            level = std::move(up);
        }
        t.RootPage = level.front().page;
        std::uint8_t* th = L.TagHeaders[ti].data();
        PutU32(th + 0, t.RootPage);
        // Size of the tree in pages, without the tag header: 4 nodes in 2-page blocks give 8.
        PutU32(th + 4, nodes * b);
        th[20] = static_cast<std::uint8_t>(th[20] + 1);
        th[246] = n > 0 ? 1 : 0;
        PutU32(th + 248, firstLeaf);
        PutU32(th + 252, lastLeaf);
        PutDate(th + 257, date);
        PutU32(L.Head.data() + 544 + 32 * ti, t.HeaderPage);
    }
    // Has to come before the WriteAt calls below. The zeros reserving the header area may still be
    // in the buffer and would otherwise overwrite the real headers.
    out.Flush();
    std::uint8_t* h = L.Head.data();
    LinkTags(h, L.Tags);
    PutDate(h + 1, date);
    PutDate(h + 44, date);
    PutU16(h + 28, static_cast<std::uint16_t>(L.Tags.size()));
    // The first page after the last block, which is also the file length in pages that ftruncate
    // sets below.
    PutU32(h + 32, nextPage);
    PutU32(h + 36, 0);
    PutU32(h + 40, 0);
    out.WriteAt(h, kMdxHeadBytes, 0);
    for (std::size_t ti = 0; ti < L.Tags.size(); ++ti)
        out.WriteAt(L.TagHeaders[ti].data(), bytes, std::uint64_t(L.Tags[ti].HeaderPage) * kMdxPage);
    // Cuts off what a longer earlier content of the file would leave behind the last block.
    if (::ftruncate(fd, static_cast<off_t>(std::uint64_t(nextPage) * kMdxPage)) != 0)
        ThrowOsError(rc::WriteFailed, "Cannot write the index file", path, errno);
}

} // namespace dbase
