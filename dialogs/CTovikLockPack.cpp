/*
 * Defines the roster lock dialog: a PasswordDialog with a close box, its own caption and label,
 * and fixed sizes.
 */
#include "CTovikLockPack.h"

#include "Texts.h"

wxIMPLEMENT_CLASS(CTovikLockPack, PasswordDialog);

CTovikLockPack::CTovikLockPack(wxWindow* parent)
    : PasswordDialog(parent, Text(txt::kLockPackCaption), Text(txt::kLockPackLabel),
                     wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, wxSize(157, 52), 143) {}
