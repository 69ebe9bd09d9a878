/*
 * Pins down how single permissions and whole presets map onto the bits of a PDF's permissions.
 * Presets are written and read back, and a mix that fits none of them reads as custom. Changing
 * one permission can carry others with it, which a table of start, change and expected result
 * spells out. The helpers build their starting values through the same model calls that are under
 * test, so a change to the coupling also shifts those starts.
 */
#include "model/document/PermissionsModel.h"

#include <QList>

#include <gtest/gtest.h>

using Permission = PermissionsModel::Permission;

namespace {

QBPDFPermissions none()
{
    return PermissionsModel::withPreset({}, PermissionsModel::nothing);
}

// Clears extract by hand, because a value that reads as the nothing preset may still have it on.
// Each permission is then turned on through the model, which brings its coupled ones along: asking
// for annotate also allows fillForms.
QBPDFPermissions with(std::initializer_list<Permission> allowed)
{
    QBPDFPermissions permissions(none().bits() & ~QBPDFPermissions::kExtractMask);
    for (const Permission permission : allowed)
        permissions = PermissionsModel::withPermission(permissions, permission, true);
    return permissions;
}

} // namespace

TEST(PermissionsModel, EveryPresetReadsBackAsItself)
{
    // Relies on the preset values running without a gap from everything to nothing.
    for (int preset = PermissionsModel::everything; preset <= PermissionsModel::nothing; ++preset) {
        // From every starting point, all and none.
        EXPECT_EQ(PermissionsModel::presetOf(PermissionsModel::withPreset({}, preset)), preset);
        EXPECT_EQ(PermissionsModel::presetOf(PermissionsModel::withPreset(QBPDFPermissions(0xFFFFF0C0), preset)), preset);
    }
    EXPECT_EQ(PermissionsModel::presetOf(std::nullopt), PermissionsModel::custom);
    // Another tag changes nothing.
    EXPECT_EQ(PermissionsModel::withPreset(QBPDFPermissions(0xFFFFF0C4), 5).bits(), 0xFFFFF0C4u);
}

TEST(PermissionsModel, PresetsIgnoreExtractAndReadOtherMixesAsCustom)
{
    QBPDFPermissions everything = PermissionsModel::withPreset({}, PermissionsModel::everything);
    everything.setCanExtract(false);
    EXPECT_EQ(PermissionsModel::presetOf(everything), PermissionsModel::everything);

    EXPECT_EQ(PermissionsModel::presetOf(with({Permission::print})), PermissionsModel::custom);
    EXPECT_EQ(PermissionsModel::presetOf(with({Permission::print, Permission::fillForms, Permission::printHighResolution})),
              PermissionsModel::custom);
    // Only extract counts as nothing.
    EXPECT_EQ(PermissionsModel::presetOf(with({Permission::extract})), PermissionsModel::nothing);
}

TEST(PermissionsModel, CheckBoxesCoupleTheirNeighbours)
{
    // A permission in neither list is not checked, so a row need not account for all of them.
    struct Case
    {
        QBPDFPermissions start;
        Permission changed;
        bool allowed;
        QList<Permission> on, off;
    };
    // A default value withholds nothing and so serves as the start with everything allowed.
    const QBPDFPermissions all;
    // Coupling runs both ways: allowing modify from nothing brings modifyPages, annotate and
    // fillForms, while withdrawing fillForms takes annotate with it. Withdrawing annotate from all
    // also drops modify and fillForms but leaves modifyPages, and withdrawing print leaves
    // printHighResolution on.
    const QList<Case> cases{
        {none(), Permission::modify, true, {Permission::modify, Permission::modifyPages, Permission::annotate, Permission::fillForms}, {Permission::copy, Permission::print}},
        {all, Permission::modifyPages, false, {Permission::annotate, Permission::fillForms}, {Permission::modifyPages, Permission::modify}},
        {with({}), Permission::copy, true, {Permission::copy, Permission::extract}, {Permission::print}},
        {with({Permission::annotate}), Permission::fillForms, false, {}, {Permission::fillForms, Permission::annotate}},
        {none(), Permission::annotate, true, {Permission::annotate, Permission::fillForms}, {Permission::modify}},
        {all, Permission::annotate, false, {Permission::modifyPages, Permission::print}, {Permission::annotate, Permission::modify, Permission::fillForms}},
        {all, Permission::print, false, {Permission::printHighResolution, Permission::copy}, {Permission::print}},
    };
    for (const Case &test : cases) {
        const QBPDFPermissions after = PermissionsModel::withPermission(test.start, test.changed, test.allowed);
        for (const Permission permission : test.on)
            EXPECT_TRUE(PermissionsModel::isAllowed(after, permission)) << qPrintable(PermissionsModel::nameOf(test.changed))
                                                                         << " left " << qPrintable(PermissionsModel::nameOf(permission)) << " off";
        for (const Permission permission : test.off)
            EXPECT_FALSE(PermissionsModel::isAllowed(after, permission)) << qPrintable(PermissionsModel::nameOf(test.changed))
                                                                          << " left " << qPrintable(PermissionsModel::nameOf(permission)) << " on";
    }
}

TEST(PermissionsModel, ASignedDocumentReadsItsChangesOffWhateverItsBits)
{
    // The four kinds of change are withheld from a value that otherwise allows everything, so
    // print stays on and the mix fits no preset.
    const QBPDFPermissions signedDocument = QBPDFPermissions().withheld(
        QBPDFPermissions::kModifyMask | QBPDFPermissions::kAnnotateMask | QBPDFPermissions::kFillFormMask
        | QBPDFPermissions::kAssembleMask);
    for (const Permission permission : {Permission::modify, Permission::annotate, Permission::fillForms, Permission::modifyPages})
        EXPECT_FALSE(PermissionsModel::isAllowed(signedDocument, permission));
    EXPECT_TRUE(PermissionsModel::isAllowed(signedDocument, Permission::print));
    EXPECT_EQ(PermissionsModel::presetOf(signedDocument), PermissionsModel::custom);
}
