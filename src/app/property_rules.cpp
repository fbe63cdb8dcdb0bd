/*
 * Works out, from plain values and without touching a widget, which controls of the properties
 * dialog are enabled, and answers the dialog's smaller questions about filter texts, extension
 * presets, folders and help pages. No call leaves anything behind for the next, so the functions
 * may be called in any order. The link rules are the one layered case: LinkEnabling takes a common
 * set of switches per copy from copySwitches and then overrides single ones.
 */
#include "app/property_rules.h"

#include "app/help_contexts.h"
#include "engine/path_routines.h"

TTopPageEnabling TopPageEnabling(const TTopPageInput& in)
{
    TTopPageEnabling out;
    out.subFolderControls = in.subFolderCopy;
    out.extModePair = in.extText;
    out.folderModePair = in.subFolderCopy && in.rejText;
    // With 3 entries, index 2 gives 2 < 2 and next is off; an empty list (index 0, count 0) turns
    // both step buttons off.
    out.next = in.index < in.count - 1;
    out.back = in.index > 0;
    return out;
}

TRevisionEnabling RevisionEnabling(bool on, bool autodelChecked, bool otherCopyChecked)
{
    // The values fill otherCopy, autodel, days and revisionPath by position; all are bool, so a
    // changed field order would still compile.
    return {on, on, on && autodelChecked, on && otherCopyChecked};
}

TMirrorEnabling MirrorEnabling(bool on, bool mirroringMethod)
{
    return {on, on && mirroringMethod};
}

TSubCopyEnabling SubCopyEnabling(bool subFolderCopy, bool extText, bool rejText)
{
    return {subFolderCopy, extText, subFolderCopy && rejText};
}

namespace {

// The switches of one copy that is on (or off); start and close triggers also
// need their program-wide setting.
TCopyEnabling copySwitches(bool on, const TLinkInput& in)
{
    TCopyEnabling out;
    out.update = on;
    out.all = on;
    out.backUp = on;
    out.task = on;
    out.open = on && in.startExec;
    out.close = on && in.closeExec;
    return out;
}

} // namespace

TLinkEnabling LinkEnabling(const TLinkInput& in)
{
    TLinkEnabling out;
    out.revision = copySwitches(in.revisionRun, in);
    const bool revisionList = in.revisionRun && in.revisionUpdate;
    // The revision copy's list update and the incremental copy's exclude
    // each other.
    out.uncheckMirrorUpdate = revisionList;
    out.mirror = copySwitches(in.mirrorRun, in);
    // Must follow copySwitches, which has just set update from the run switch alone. The mirror's
    // triggers stay as they are.
    out.mirror.update = in.mirrorRun && !revisionList;

    out.uncheckSync1 = !in.sync1Paths;
    out.sync1 = copySwitches(in.sync1Run && in.sync1Paths, in);
    // Follows the folders, not the run switch: otherwise a copy that is switched off could not be
    // switched on again.
    out.sync1.run = in.sync1Paths;
    out.uncheckSync2 = !in.sync2Paths;
    out.sync2 = copySwitches(in.sync2Run && in.sync2Paths, in);
    out.sync2.run = in.sync2Paths;
    return out;
}

FilterTextCheck CheckFilterText(const Tfilttext& filters, int row, int column, const QString& lowered)
{
    // The whole row is skipped below, so texts of one row may overlap each other.
    Q_UNUSED(column);
    if (lowered.isEmpty())
        return FilterTextCheck::Accepted;
    if (!IsValidFolderName(lowered))
        return FilterTextCheck::BadCharacter;
    for (int r = 1; r <= FilterRows; ++r) {
        if (r == row)
            continue;
        for (int c = 1; c <= FilterColumns; ++c) {
            const QString& other = filters[size_t(FilterIndex(r, c))];
            // Every text contains the empty one, hence the test on other. ".xls" and ".xlsx" in
            // different rows collide whichever is entered second.
            if (other.contains(lowered) || (!other.isEmpty() && lowered.contains(other)))
                return FilterTextCheck::Duplicate;
        }
    }
    return FilterTextCheck::Accepted;
}

const std::vector<TExtensionPreset>& ExtensionPresets()
{
    static const std::vector<TExtensionPreset> presets{
        {QStringLiteral("Word・Excel"), QStringLiteral(".doc.xls.txt"), true},
        {QStringLiteral("画像"), QStringLiteral(".jpg.gif.bmp"), true},
        {QStringLiteral("HomePage"), QStringLiteral(".htm.jpg.gif"), true},
        {QStringLiteral("Delphi"), QStringLiteral(".dpr.pas.dfm.res.dcr.bpl.dpk.dproj.groupproj.ridl"), true},
        {QStringLiteral("Ansys(DesignSpace)"), QStringLiteral(".dsdb.wbdb"), true},
        {QStringLiteral("SolidWorks"), QStringLiteral(".sldprt.slddrw.sldasm.drwdot"), true},
        {QStringLiteral("C++"), QStringLiteral(".vcproj.cpp.c.h.def.resx.ico.rc.txt.ncb.sln"), true},
        {QStringLiteral("C#"), QStringLiteral(".csproj.cs.cd.resx.ico.sln.settings.config"), true},
        {QStringLiteral("一太郎・花子"), QStringLiteral(".jaw.jbw.jfw.jsw.jtd.jxw.atr.ctl.jah.jsh.jbh"), true},
        {QStringLiteral("ﾃﾞﾌｫﾙﾄの除外"), QStringLiteral("..bak.wbk.xlk.tmp.sys.com.bat.exe.bin.---.1st.prv"), false},
    };
    return presets;
}

QString ExplorerFolderOf(const QString& text)
{
    // "/a/b" gives "/a/"; without a delimiter lastIndexOf returns -1 and the result is empty.
    return text.left(text.lastIndexOf(PathDelim) + 1);
}

int PropertyPageHelp(int page, bool setupDoneF)
{
    switch (page) {
    case TopPage:
        return setupDoneF ? HelpContext::PropertyTarget : HelpContext::PropertyFirstSetup;
    case RevisionPage:
        return HelpContext::PropertyRevision;
    case MirrorPage:
        return HelpContext::PropertyMirror;
    case SubCopy1Page:
    case SubCopy2Page:
        return HelpContext::PropertySyncCopy;
    case ListPage:
        return HelpContext::PropertyList;
    case LinkPage:
        return HelpContext::PropertyLink;
    default:
        return HelpContext::PropertyTarget;
    }
}
