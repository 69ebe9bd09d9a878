#pragma once

#include <QtGlobal>

// What a document lets its reader do: the permission bits of the standard security handler's P
// value, with one query and one setter per permission. A plain value; any thread.
//
// A query also counts the bits that cover its permission: modifying covers annotating, filling
// forms and assembling; annotating covers filling forms. Revision 2 of the handler has no bits 9
// to 12, so there filling forms, extracting, assembling and printing at full resolution follow
// the annotate, copy, modify and print bits. A setter changes its own bit only.
class QBPDFPermissions
{
public:
    static constexpr quint32 kPrintMask = 4;
    static constexpr quint32 kModifyMask = 8;
    static constexpr quint32 kCopyMask = 16;
    static constexpr quint32 kAnnotateMask = 32;
    static constexpr quint32 kFillFormMask = 256;
    static constexpr quint32 kExtractMask = 512;
    static constexpr quint32 kAssembleMask = 1024;
    static constexpr quint32 kPrintFullResolutionMask = 2048;
    // Every bit but the two lowest: everything is permitted.
    static constexpr quint32 kAllPermissions = 0xFFFFFFFC;

    // Everything permitted.
    constexpr QBPDFPermissions() = default;
    // `revision2`: the bits are read as revision 2 of the handler reads them.
    constexpr explicit QBPDFPermissions(quint32 bits, bool revision2 = false) : m_bits(bits), m_revision2(revision2) {}

    // The P value: what a document given this value stores.
    constexpr quint32 bits() const { return m_bits; }
    // The same bits, with the permissions of `masks` answering no for a reason beyond them (as
    // valid signatures forbid changes). The bits stay, so a document given the value back
    // stores what it held.
    constexpr QBPDFPermissions withheld(quint32 masks) const
    {
        QBPDFPermissions permissions = *this;
        permissions.m_withheld |= masks;
        return permissions;
    }

    constexpr bool canPrint() const { return permitted(kPrintMask); }
    constexpr bool canModify() const { return permitted(kModifyMask); }
    constexpr bool canCopy() const { return permitted(kCopyMask); }
    constexpr bool canModifyAnnotations() const { return permitted(kAnnotateMask); }
    constexpr bool canFillForm() const { return permitted(kFillFormMask); }
    constexpr bool canExtract() const { return permitted(kExtractMask); }
    constexpr bool canAssembleDocument() const { return permitted(kAssembleMask); }
    constexpr bool canPrintFullResolution() const { return permitted(kPrintFullResolutionMask); }

    constexpr void setCanPrint(bool allowed) { setBits(kPrintMask, allowed); }
    constexpr void setCanModify(bool allowed) { setBits(kModifyMask, allowed); }
    constexpr void setCanCopy(bool allowed) { setBits(kCopyMask, allowed); }
    constexpr void setCanModifyAnnotations(bool allowed) { setBits(kAnnotateMask, allowed); }
    constexpr void setCanFillForm(bool allowed) { setBits(kFillFormMask, allowed); }
    constexpr void setCanExtract(bool allowed) { setBits(kExtractMask, allowed); }
    constexpr void setCanAssembleDocument(bool allowed) { setBits(kAssembleMask, allowed); }
    constexpr void setCanPrintFullResolution(bool allowed) { setBits(kPrintFullResolutionMask, allowed); }

    friend constexpr bool operator==(const QBPDFPermissions &, const QBPDFPermissions &) = default;

private:
    constexpr bool permitted(quint32 mask) const
    {
        const quint32 granted = m_bits & ~m_withheld;
        return (granted & coveringMasks(m_revision2 ? revision2Mask(mask) : mask)) != 0;
    }
    // The bit revision 2 reads in place of one it does not have.
    static constexpr quint32 revision2Mask(quint32 mask)
    {
        switch (mask) {
        case kFillFormMask: return kAnnotateMask;
        case kExtractMask: return kCopyMask;
        case kAssembleMask: return kModifyMask;
        case kPrintFullResolutionMask: return kPrintMask;
        default: return mask;
        }
    }
    // A permission's own bit and the bits that cover it.
    static constexpr quint32 coveringMasks(quint32 mask)
    {
        switch (mask) {
        case kAnnotateMask: return kModifyMask | kAnnotateMask;
        case kFillFormMask: return kModifyMask | kAnnotateMask | kFillFormMask;
        case kAssembleMask: return kModifyMask | kAssembleMask;
        default: return mask;
        }
    }
    constexpr void setBits(quint32 mask, bool allowed) { m_bits = allowed ? m_bits | mask : m_bits & ~mask; }

    quint32 m_bits = kAllPermissions;
    // Permissions answering no whatever the bits say.
    quint32 m_withheld = 0;
    bool m_revision2 = false;
};
