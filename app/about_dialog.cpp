/*
 * Binds the About box to its dialog template through the base class constructor.
 */
#include "app/about_dialog.h"

#include "res/resource.h"

AboutDialog::AboutDialog() : platform::CDialog(IDD_ABOUTBOX) {}
