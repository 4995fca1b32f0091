/*
 * Holds a constant table of AT-SPI's methods and properties and looks calls up in it by interface
 * and member name. Methods and properties share one linear search, which differs only in the kind
 * of entry it wants and gives a pointer into the table or null. The table never changes while the
 * program runs, so the lookups need no locking and the pointers they return stay valid.
 */
#include "atspicalls.h"

#include <QString>

#include <algorithm>
#include <iterator>

namespace {

// These mark the properties; an entry that names no kind is a method, the default in AtspiCall.
constexpr auto read = AtspiCall::ReadProperty;
// Only Id of Application and CurrentValue of Value are writable. The signatures use D-Bus type
// codes: i is a signed and u an unsigned 32-bit integer, s a string, b a boolean, d a double, and
// (so) a string with an object path. The checks in busguardchecks.cpp read arguments by position:
// for SetExtents, "iiiiu", they take 0 to 3 as integers and 4 as the unsigned coordinate type. A
// signature and its check must therefore change together.
constexpr auto readWrite = AtspiCall::ReadWriteProperty;

// In the order of AT-SPI's interface descriptions (at-spi2-core's xml/*.xml), methods first.
constexpr AtspiCall calls[] = {
    { "Accessible", "GetChildAtIndex", "i" },
    { "Accessible", "GetChildren", "" },
    { "Accessible", "GetIndexInParent", "" },
    { "Accessible", "GetRelationSet", "" },
    { "Accessible", "GetRole", "" },
    { "Accessible", "GetRoleName", "" },
    { "Accessible", "GetLocalizedRoleName", "" },
    { "Accessible", "GetState", "" },
    { "Accessible", "GetAttributes", "" },
    { "Accessible", "GetApplication", "" },
    { "Accessible", "GetInterfaces", "" },
    { "Accessible", "Name", "s", read },
    { "Accessible", "Description", "s", read },
    { "Accessible", "Parent", "(so)", read },
    { "Accessible", "ChildCount", "i", read },
    { "Accessible", "Locale", "s", read },
    { "Accessible", "AccessibleId", "s", read },

    { "Action", "GetDescription", "i" },
    { "Action", "GetName", "i" },
    { "Action", "GetLocalizedName", "i" },
    { "Action", "GetKeyBinding", "i" },
    { "Action", "GetActions", "" },
    { "Action", "DoAction", "i" },
    { "Action", "NActions", "i", read },

    { "Application", "GetLocale", "u" },
    { "Application", "ToolkitName", "s", read },
    { "Application", "Version", "s", read },
    { "Application", "AtspiVersion", "s", read },
    { "Application", "Id", "i", readWrite },

    { "Component", "Contains", "iiu" },
    { "Component", "GetAccessibleAtPoint", "iiu" },
    { "Component", "GetExtents", "u" },
    { "Component", "GetPosition", "u" },
    { "Component", "GetSize", "" },
    { "Component", "GetLayer", "" },
    { "Component", "GetMDIZOrder", "" },
    { "Component", "GrabFocus", "" },
    { "Component", "GetAlpha", "" },
    { "Component", "SetExtents", "iiiiu" },
    { "Component", "SetPosition", "iiu" },
    { "Component", "SetSize", "ii" },
    { "Component", "ScrollTo", "u" },
    { "Component", "ScrollToPoint", "uii" },

    { "EditableText", "SetTextContents", "s" },
    { "EditableText", "InsertText", "isi" },
    { "EditableText", "CopyText", "ii" },
    { "EditableText", "CutText", "ii" },
    { "EditableText", "DeleteText", "ii" },
    { "EditableText", "PasteText", "i" },

    { "Selection", "GetSelectedChild", "i" },
    { "Selection", "SelectChild", "i" },
    { "Selection", "DeselectSelectedChild", "i" },
    { "Selection", "IsChildSelected", "i" },
    { "Selection", "SelectAll", "" },
    { "Selection", "ClearSelection", "" },
    { "Selection", "DeselectChild", "i" },
    { "Selection", "NSelectedChildren", "i", read },

    { "Table", "GetAccessibleAt", "ii" },
    { "Table", "GetIndexAt", "ii" },
    { "Table", "GetRowAtIndex", "i" },
    { "Table", "GetColumnAtIndex", "i" },
    { "Table", "GetRowDescription", "i" },
    { "Table", "GetColumnDescription", "i" },
    { "Table", "GetRowExtentAt", "ii" },
    { "Table", "GetColumnExtentAt", "ii" },
    { "Table", "GetRowHeader", "i" },
    { "Table", "GetColumnHeader", "i" },
    { "Table", "GetSelectedRows", "" },
    { "Table", "GetSelectedColumns", "" },
    { "Table", "IsRowSelected", "i" },
    { "Table", "IsColumnSelected", "i" },
    { "Table", "IsSelected", "ii" },
    { "Table", "AddRowSelection", "i" },
    { "Table", "AddColumnSelection", "i" },
    { "Table", "RemoveRowSelection", "i" },
    { "Table", "RemoveColumnSelection", "i" },
    { "Table", "GetRowColumnExtentsAtIndex", "i" },
    { "Table", "NRows", "i", read },
    { "Table", "NColumns", "i", read },
    { "Table", "Caption", "(so)", read },
    { "Table", "Summary", "(so)", read },
    { "Table", "NSelectedRows", "i", read },
    { "Table", "NSelectedColumns", "i", read },

    { "TableCell", "GetRowColumnSpan", "" },
    { "TableCell", "ColumnSpan", "i", read },
    { "TableCell", "Position", "(ii)", read },
    { "TableCell", "RowSpan", "i", read },
    { "TableCell", "Table", "(so)", read },

    { "Text", "GetStringAtOffset", "iu" },
    { "Text", "GetText", "ii" },
    { "Text", "SetCaretOffset", "i" },
    { "Text", "GetTextBeforeOffset", "iu" },
    { "Text", "GetTextAtOffset", "iu" },
    { "Text", "GetTextAfterOffset", "iu" },
    { "Text", "GetCharacterAtOffset", "i" },
    { "Text", "GetAttributeValue", "is" },
    { "Text", "GetAttributes", "i" },
    { "Text", "GetDefaultAttributes", "" },
    { "Text", "GetCharacterExtents", "iu" },
    { "Text", "GetOffsetAtPoint", "iiu" },
    { "Text", "GetNSelections", "" },
    { "Text", "GetSelection", "i" },
    { "Text", "AddSelection", "ii" },
    { "Text", "RemoveSelection", "i" },
    { "Text", "SetSelection", "iii" },
    { "Text", "GetRangeExtents", "iiu" },
    { "Text", "GetBoundedRanges", "iiiiuuu" },
    { "Text", "GetAttributeRun", "ib" },
    { "Text", "GetDefaultAttributeSet", "" },
    { "Text", "ScrollSubstringTo", "iiu" },
    { "Text", "ScrollSubstringToPoint", "iiuii" },
    { "Text", "CharacterCount", "i", read },
    { "Text", "CaretOffset", "i", read },

    { "Value", "MinimumValue", "d", read },
    { "Value", "MaximumValue", "d", read },
    { "Value", "MinimumIncrement", "d", read },
    { "Value", "CurrentValue", "d", readWrite },
    { "Value", "Text", "s", read },
};

// Both names have to match, since a member name alone is not unique: GetAttributes belongs to
// Accessible and to Text, with different arguments. The comparison is case-sensitive, so "getrole"
// finds nothing.
const AtspiCall *find(QStringView interface, QStringView member, bool isProperty)
{
    const auto found = std::find_if(std::begin(calls), std::end(calls), [&](const AtspiCall &call) {
        // Read-only and writable properties both count as properties here. For CharacterCount of
        // Text with isProperty false, the left side is true, the two differ, and the entry is
        // passed over.
        return (call.kind != AtspiCall::Method) == isProperty
            && interface == QLatin1StringView(call.interface)
            && member == QLatin1StringView(call.member);
    });
    // The iterator over a plain array is itself a pointer, so it can be returned as it is.
    return found == std::end(calls) ? nullptr : found;
}

} // namespace

namespace AtspiCalls {

// A property's name gives null here too: CurrentValue of Value is found by property() alone.
const AtspiCall *method(QStringView interface, QStringView member)
{
    return find(interface, member, false);
}

// Finding an entry does not mean that it may be written: a caller handling a write has to look at
// the entry's kind as well.
const AtspiCall *property(QStringView interface, QStringView name)
{
    return find(interface, name, true);
}

// An interface is known through its entries, so one without any would count as undefined. The name
// must come without its prefix: "Text" matches, "org.a11y.atspi.Text" does not.
bool isInterface(QStringView interface)
{
    return std::any_of(std::begin(calls), std::end(calls),
        [&](const AtspiCall &call) { return interface == QLatin1StringView(call.interface); });
}

} // namespace AtspiCalls
