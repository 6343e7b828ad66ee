#include "platform/io/FileIdentity.h"

#include <winioctl.h>

#include <algorithm>
#include <memory>

#include "platform/io/FileUtil.h"
#include "platform/io/LongPath.h"
#include "platform/io/Names.h"
#include "platform/io/UniqueHandle.h"

namespace plat {

namespace {

// The attributes that are the user's to set, and so carried.
constexpr std::uint32_t kOwnAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                         FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Stream names are matched without regard to case, so Note and NOTE are one stream, and the
// replacement's own is not copied over.
bool SameStreamName(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

std::vector<unsigned char> ReadDacl(HANDLE file) {
    std::vector<unsigned char> sd(256);
    for (;;) {
        DWORD need = 0;
        if (GetKernelObjectSecurity(file, DACL_SECURITY_INFORMATION, sd.data(), static_cast<DWORD>(sd.size()), &need)) {
            sd.resize(GetSecurityDescriptorLength(sd.data()));
            return sd;
        }
        // A list that grew between two calls just takes another round, while a needed size no
        // larger than the buffer ends the loop. An empty result stands for a list that could not
        // be read.
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || need <= sd.size()) return {};
        sd.resize(need);
    }
}

std::vector<std::wstring> ReadStreams(HANDLE file) {
    std::vector<std::wstring> streams;
    std::vector<unsigned char> info(4096);
    // Where the file system keeps no streams, the call fails: there are none to carry.
    while (!GetFileInformationByHandleEx(file, FileStreamInfo, info.data(), static_cast<DWORD>(info.size()))) {
        // The buffer doubles from 4 KiB to at most 1 MiB, in eight steps; a list that does not fit
        // even then gives no streams at all.
        if (GetLastError() != ERROR_MORE_DATA || info.size() >= (1u << 20)) return streams;
        info.resize(info.size() * 2);
    }
    for (std::size_t at = 0;;) {
        const auto* entry = reinterpret_cast<const FILE_STREAM_INFO*>(info.data() + at);
        std::wstring name(entry->StreamName, entry->StreamNameLength / sizeof(wchar_t));
        // The unnamed stream is the file's main content, which the replacement has of its own.
        if (!name.empty() && name != L"::$DATA") streams.push_back(std::move(name));
        // Entries vary in length: each gives the byte offset from itself to the next, and 0 marks
        // the last.
        if (entry->NextEntryOffset == 0) return streams;
        at += entry->NextEntryOffset;
    }
}

// One stream of `from` copied to the same stream of `to`, flushed; false where it failed.
bool CopyStream(const std::wstring& from, const std::wstring& to) {
    UniqueFile in(CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    UniqueFile out(CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!in || !out) return false;
    constexpr DWORD kBlock = 64 * 1024;
    const std::unique_ptr<char[]> block(new char[kBlock]);
    for (;;) {
        DWORD got = 0, put = 0;
        if (!ReadFile(in.get(), block.get(), kBlock, &got, nullptr)) return false;
        if (got == 0) return FlushFileBuffers(out.get()) != 0;
        if (!WriteFile(out.get(), block.get(), got, &put, nullptr) || put != got) return false;
    }
}

// A stream of `name` spelled for the system: the length that decides it is the name's
// with its stream, which can carry a plain name past the system's limit.
std::wstring StreamName(const std::wstring& name, const std::wstring& stream) {
    const std::wstring plain = SystemName(name);
    return IsVerbatimName(plain) ? plain + stream : SystemName(name + stream);
}

}  // namespace

IdentityCarry WhatToCarry(const FileIdentity& old, const FileIdentity& replacement, AttributeRule rule) {
    IdentityCarry carry;
    // Never read-only: a target that is, is not written over (and its new text, should it
    // stay behind, must be one that can be removed).
    const std::uint32_t want = rule == AttributeRule::ArchiveAlone
                                   ? FILE_ATTRIBUTE_ARCHIVE
                                   : old.attributes & kOwnAttributes & ~FILE_ATTRIBUTE_READONLY;
    // For example, old attributes 0x23 (read-only, hidden, archive) give a want of 0x22, which is
    // carried if the replacement has 0x20. A want of 0 becomes FILE_ATTRIBUTE_NORMAL, since 0 in
    // FILE_BASIC_INFO means no change.
    if (want != (replacement.attributes & kOwnAttributes)) carry.attributes = want == 0 ? FILE_ATTRIBUTE_NORMAL : want;
    if (old.creation != 0 && old.creation != replacement.creation) carry.creation = old.creation;
    // The descriptors are compared byte by byte, and one that could not be read is never carried.
    carry.dacl = !old.dacl.empty() && old.dacl != replacement.dacl;
    for (const std::wstring& stream : old.streams)
        if (std::none_of(replacement.streams.begin(), replacement.streams.end(),
                         [&](const std::wstring& s) { return SameStreamName(s, stream); }))
            carry.streams.push_back(stream);
    carry.compress =
        (old.attributes & FILE_ATTRIBUTE_COMPRESSED) && !(replacement.attributes & FILE_ATTRIBUTE_COMPRESSED);
    return carry;
}

FileIdentity ReadIdentity(HANDLE file) {
    FileIdentity identity;
    FILE_BASIC_INFO basic{};
    if (GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) {
        identity.attributes = basic.FileAttributes;
        identity.creation = static_cast<std::uint64_t>(basic.CreationTime.QuadPart);
    }
    identity.dacl = ReadDacl(file);
    identity.streams = ReadStreams(file);
    return identity;
}

void CarryIdentity(const FileIdentity& old, const std::wstring& oldName, const std::wstring& newName,
                   AttributeRule rule) {
    const UniqueFile file = OpenFile(
        newName,
        READ_CONTROL | WRITE_DAC | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | FILE_READ_DATA | FILE_WRITE_DATA, 0,
        OPEN_EXISTING);
    if (!file) return;
    const IdentityCarry carry = WhatToCarry(old, ReadIdentity(file.get()), rule);
    if (carry.Nothing()) return;
    for (const std::wstring& stream : carry.streams)
        CopyStream(StreamName(oldName, stream), StreamName(newName, stream));
    if (carry.compress) {
        USHORT format = COMPRESSION_FORMAT_DEFAULT;
        DWORD returned = 0;
        if (DeviceIoControl(file.get(), FSCTL_SET_COMPRESSION, &format, sizeof format, nullptr, 0, &returned, nullptr))
            FlushFileBuffers(file.get());
    }
    if (carry.dacl) {
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        auto* sd = const_cast<unsigned char*>(old.dacl.data());
        GetSecurityDescriptorControl(sd, &control, &revision);
        // Protected from what the folder passes on, as it was, or not.
        const SECURITY_INFORMATION what =
            DACL_SECURITY_INFORMATION | ((control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                                                       : UNPROTECTED_DACL_SECURITY_INFORMATION);
        SetKernelObjectSecurity(file.get(), what, sd);
    }
    // The attributes last: a read-only file takes no more changes.
    if (carry.attributes || carry.creation) {
        FILE_BASIC_INFO basic{};
        if (carry.creation) basic.CreationTime.QuadPart = static_cast<LONGLONG>(*carry.creation);
        if (carry.attributes) basic.FileAttributes = *carry.attributes;
        SetFileInformationByHandle(file.get(), FileBasicInfo, &basic, sizeof basic);
    }
}

}  // namespace plat
