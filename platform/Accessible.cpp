#include "Accessible.h"

#include <wx/utils.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>

#include <map>
#include <string>
#include <unordered_map>
#endif

#ifndef __WXGTK__

void SetAccessibleName(wxWindow*, const wxString&) {}
AccessibleList::AccessibleList(wxWindow*, AccessibleRows&) {}
AccessibleList::~AccessibleList() = default;
void AccessibleList::RowsChanged() {}
void AccessibleList::SelectionChanged() {}
void AccessibleList::FocusChanged(bool) {}

#else

void SetAccessibleName(wxWindow* window, const wxString& name) {
    // A label's access key marker and closing colon are not read out.
    wxString spoken = wxStripMenuCodes(name, wxStrip_Mnemonics);
    spoken.Trim();
    if (spoken.EndsWith(":")) spoken.RemoveLast();
    // The widget that takes the focus is the one a reader announces: for a
    // text box the entry or text view inside it.
    if (GtkWidget* widget = window->GetConnectWidget()) {
        atk_object_set_name(gtk_widget_get_accessible(widget), spoken.utf8_str());
    }
}

struct AccessibleList::Data {
    AccessibleRows* rows = nullptr;  // null once the list is gone
    wxWindow* window = nullptr;
    AtkObject* list = nullptr;
    // Items handed out, by row. An item made before the last change of rows
    // is defunct: its row may show another line now.
    std::unordered_map<int, AtkObject*> items;
    unsigned generation = 0;
    int announced = wxNOT_FOUND;
    bool focused = false;
};

namespace {

using Data = AccessibleList::Data;

// Enough for a reader walking the rows in view many times over; past it the
// items are let go (a reader still holding one keeps it alive).
constexpr size_t kMaxItems = 1000;

GQuark DataQuark() {
    static const GQuark quark = g_quark_from_static_string("tvkr-accessible-list");
    return quark;
}

Data* DataOf(gpointer list) { return static_cast<Data*>(g_object_get_qdata(G_OBJECT(list), DataQuark())); }

bool Live(const Data* d) { return d != nullptr && d->rows != nullptr; }

int RowCount(const Data* d) { return Live(d) ? static_cast<int>(d->rows->AccessibleRowCount()) : 0; }

int Selected(const Data* d) { return Live(d) ? d->rows->AccessibleSelection() : wxNOT_FOUND; }

// ---------------------------------------------------------------------------
// One row: a list item named by the row's text.

struct TvkrRowItem {
    AtkObject parent;
    Data* data;  // the list's; the item holds the list (its parent) alive
    int row;
    unsigned generation;
};
struct TvkrRowItemClass {
    AtkObjectClass parent_class;
};

GType row_item_get_type();
void row_item_component_init(AtkComponentIface* iface);

G_DEFINE_TYPE_WITH_CODE(TvkrRowItem, row_item, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, row_item_component_init))

TvkrRowItem* AsRow(gpointer p) { return reinterpret_cast<TvkrRowItem*>(p); }

bool Current(const TvkrRowItem* item) {
    return Live(item->data) && item->generation == item->data->generation && item->row < RowCount(item->data);
}

gint row_item_index(AtkObject* obj) { return Current(AsRow(obj)) ? AsRow(obj)->row : -1; }

AtkStateSet* row_item_states(AtkObject* obj) {
    AtkStateSet* set = atk_state_set_new();
    const TvkrRowItem* item = AsRow(obj);
    if (!Current(item)) {
        atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
        return set;
    }
    for (AtkStateType s : {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_SELECTABLE, ATK_STATE_FOCUSABLE,
                           ATK_STATE_TRANSIENT}) {
        atk_state_set_add_state(set, s);
    }
    if (!item->data->rows->AccessibleRowScreenRect(item->row).IsEmpty()) {
        atk_state_set_add_state(set, ATK_STATE_VISIBLE);
        atk_state_set_add_state(set, ATK_STATE_SHOWING);
    }
    if (Selected(item->data) == item->row) {
        atk_state_set_add_state(set, ATK_STATE_SELECTED);
        if (item->data->focused) atk_state_set_add_state(set, ATK_STATE_FOCUSED);
    }
    return set;
}

void row_item_class_init(TvkrRowItemClass* klass) {
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_index_in_parent = row_item_index;
    atk->ref_state_set = row_item_states;
}

void row_item_init(TvkrRowItem* item) {
    item->data = nullptr;
    item->row = -1;
    item->generation = 0;
}

void row_item_extents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType type) {
    *x = *y = *width = *height = 0;
    const TvkrRowItem* item = AsRow(component);
    if (!Current(item)) return;
    wxRect r = item->data->rows->AccessibleRowScreenRect(item->row);
    if (type == ATK_XY_WINDOW) {
        if (wxWindow* top = wxGetTopLevelParent(item->data->window)) r.Offset(-top->ClientToScreen(wxPoint()));
    } else if (type == ATK_XY_PARENT) {
        r.Offset(-item->data->window->ClientToScreen(wxPoint()));
    }
    *x = r.x;
    *y = r.y;
    *width = r.width;
    *height = r.height;
}

gboolean row_item_grab_focus(AtkComponent* component) {
    TvkrRowItem* item = AsRow(component);
    if (!Current(item)) return FALSE;
    item->data->window->SetFocus();
    item->data->rows->AccessibleSelect(item->row);
    return TRUE;
}

void row_item_component_init(AtkComponentIface* iface) {
    iface->get_extents = row_item_extents;
    iface->grab_focus = row_item_grab_focus;
}

void DropItems(Data* d, bool defunct) {
    for (auto& [row, item] : d->items) {
        if (defunct) atk_object_notify_state_change(item, ATK_STATE_DEFUNCT, TRUE);
        g_object_unref(item);
    }
    d->items.clear();
}

// The item of a row, made on first use; borrowed.
AtkObject* Item(Data* d, int row) {
    if (auto it = d->items.find(row); it != d->items.end()) return it->second;
    if (d->items.size() >= kMaxItems) DropItems(d, false);
    TvkrRowItem* item = AsRow(g_object_new(row_item_get_type(), nullptr));
    item->data = d;
    item->row = row;
    item->generation = d->generation;
    AtkObject* obj = ATK_OBJECT(item);
    obj->role = ATK_ROLE_LIST_ITEM;
    obj->name = g_strdup(d->rows->AccessibleRowText(static_cast<size_t>(row)).utf8_str());
    atk_object_set_parent(obj, d->list);
    d->items.emplace(row, obj);
    return obj;
}

AtkObject* ItemIfMade(Data* d, int row) {
    auto it = d->items.find(row);
    return it == d->items.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------
// The list: the accessible GTK made for the list's widget, given a class of
// its own that adds the rows and the selection. Its type is made from the
// type GTK chose, with the same size, so the object keeps working as before.

AtkObjectClass* ParentClass(gpointer obj) {
    return ATK_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(obj)));
}

gint list_children(AtkObject* obj) { return RowCount(DataOf(obj)); }

AtkObject* list_child(AtkObject* obj, gint i) {
    Data* d = DataOf(obj);
    if (i < 0 || i >= RowCount(d)) return nullptr;
    return ATK_OBJECT(g_object_ref(Item(d, i)));
}

AtkStateSet* list_states(AtkObject* obj) {
    AtkStateSet* set = ParentClass(obj)->ref_state_set(obj);
    // Readers ask for the rows they need instead of walking them all.
    atk_state_set_add_state(set, ATK_STATE_MANAGES_DESCENDANTS);
    return set;
}

void list_class_init(gpointer klass, gpointer) {
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_n_children = list_children;
    atk->ref_child = list_child;
    atk->ref_state_set = list_states;
}

gboolean list_select(AtkSelection* s, gint i) {
    Data* d = DataOf(s);
    if (i < 0 || i >= RowCount(d)) return FALSE;
    d->rows->AccessibleSelect(i);
    return TRUE;
}

// One line is always selected once there are lines, as the user keeps it.
gboolean list_refuse(AtkSelection*) { return FALSE; }
gboolean list_refuse_row(AtkSelection*, gint) { return FALSE; }

AtkObject* list_ref_selection(AtkSelection* s, gint i) {
    Data* d = DataOf(s);
    const int sel = Selected(d);
    if (i != 0 || sel == wxNOT_FOUND) return nullptr;
    return ATK_OBJECT(g_object_ref(Item(d, sel)));
}

gint list_selection_count(AtkSelection* s) { return Selected(DataOf(s)) == wxNOT_FOUND ? 0 : 1; }

gboolean list_is_selected(AtkSelection* s, gint i) { return i >= 0 && Selected(DataOf(s)) == i; }

void list_selection_init(gpointer iface, gpointer) {
    auto* sel = static_cast<AtkSelectionIface*>(iface);
    sel->add_selection = list_select;
    sel->clear_selection = list_refuse;
    sel->ref_selection = list_ref_selection;
    sel->get_selection_count = list_selection_count;
    sel->is_child_selected = list_is_selected;
    sel->remove_selection = list_refuse_row;
    sel->select_all_selection = list_refuse;
}

GType ListTypeFor(GType base) {
    static std::map<GType, GType> types;
    if (auto it = types.find(base); it != types.end()) return it->second;
    GTypeQuery query;
    g_type_query(base, &query);
    GTypeInfo info = {};
    info.class_size = static_cast<guint16>(query.class_size);
    info.class_init = list_class_init;
    info.instance_size = static_cast<guint16>(query.instance_size);
    const std::string name = std::string("TvkrList") + g_type_name(base);
    const GType type = g_type_register_static(base, name.c_str(), &info, GTypeFlags(0));
    const GInterfaceInfo selection = {list_selection_init, nullptr, nullptr};
    g_type_add_interface_static(type, ATK_TYPE_SELECTION, &selection);
    types.emplace(base, type);
    return type;
}

}  // namespace

AccessibleList::AccessibleList(wxWindow* window, AccessibleRows& rows) {
    GtkWidget* widget = window->GetConnectWidget();
    AtkObject* list = widget ? gtk_widget_get_accessible(widget) : nullptr;
    if (list == nullptr || DataOf(list) != nullptr) return;
    const GType type = ListTypeFor(G_TYPE_FROM_INSTANCE(list));
    // The object may already be known to a reader, so it is kept and given
    // the new class rather than replaced.
    reinterpret_cast<GTypeInstance*>(list)->g_class = static_cast<GTypeClass*>(g_type_class_ref(type));
    m_data = new Data;
    m_data->rows = &rows;
    m_data->window = window;
    m_data->list = ATK_OBJECT(g_object_ref(list));
    g_object_set_qdata_full(G_OBJECT(list), DataQuark(), m_data, [](gpointer p) { delete static_cast<Data*>(p); });
    atk_object_set_role(list, ATK_ROLE_LIST);
}

AccessibleList::~AccessibleList() {
    if (m_data == nullptr) return;
    // Readers may hold the list and its items a while longer: they answer
    // as defunct from now on.
    m_data->rows = nullptr;
    DropItems(m_data, true);
    AtkObject* list = m_data->list;
    m_data->list = nullptr;
    g_object_unref(list);  // may delete m_data
}

void AccessibleList::RowsChanged() {
    if (m_data == nullptr) return;
    ++m_data->generation;
    DropItems(m_data, true);
    m_data->announced = m_data->rows->AccessibleSelection();
    g_signal_emit_by_name(m_data->list, "visible-data-changed");
}

void AccessibleList::SelectionChanged() {
    if (m_data == nullptr) return;
    const int sel = m_data->rows->AccessibleSelection();
    if (sel == m_data->announced) return;
    if (AtkObject* old = ItemIfMade(m_data, m_data->announced)) {
        atk_object_notify_state_change(old, ATK_STATE_SELECTED, FALSE);
        if (m_data->focused) atk_object_notify_state_change(old, ATK_STATE_FOCUSED, FALSE);
    }
    m_data->announced = sel;
    g_signal_emit_by_name(m_data->list, "selection-changed");
    if (sel == wxNOT_FOUND) return;
    AtkObject* item = Item(m_data, sel);
    atk_object_notify_state_change(item, ATK_STATE_SELECTED, TRUE);
    if (m_data->focused) {
        g_signal_emit_by_name(m_data->list, "active-descendant-changed", item);
        atk_object_notify_state_change(item, ATK_STATE_FOCUSED, TRUE);
    }
}

void AccessibleList::FocusChanged(bool focused) {
    if (m_data == nullptr || m_data->focused == focused) return;
    m_data->focused = focused;
    const int sel = m_data->rows->AccessibleSelection();
    if (sel == wxNOT_FOUND) return;
    AtkObject* item = Item(m_data, sel);
    if (focused) g_signal_emit_by_name(m_data->list, "active-descendant-changed", item);
    atk_object_notify_state_change(item, ATK_STATE_FOCUSED, focused);
}

#endif
