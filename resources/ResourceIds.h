/*
 * Holds the numbers by which the program's windows, pictures and commands are known, and one
 * function that turns a number into a widget's name. Picture numbers go to LoadBitmapResource and
 * LoadIconResource, which build file names from them. Control numbers go through ControlName, both
 * where a widget is named and where it is looked up, so both sides must use the same constant.
 */
#pragma once

// Control, command and resource ids of the program's windows. Widgets carry their control id as
// their objectName (see ControlName), so code and tests find them the same way.

#include <QString>

namespace Ids {

// Dialogs
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDD_MAIN = 102;
constexpr int IDD_SERVERS = 130;
constexpr int IDD_SERVER_EDIT = 131;
constexpr int IDD_SETTINGS = 132;
constexpr int IDD_CATEGORIES = 133;
constexpr int IDD_NEW_CATEGORY = 134;
constexpr int IDD_UPDATE_SERVERS = 152;
constexpr int IDD_PAD_FINDINGS = 170;
constexpr int IDD_PAD_FETCH = 171;

// Strings, menus, accelerators
constexpr int IDS_ABOUTBOX = 101;
constexpr int IDR_MAINMENU = 129;
constexpr int IDR_ACCELERATORS = 135;
constexpr int IDM_ABOUTBOX = 16;

// Icons
constexpr int IDR_MAINFRAME = 128;
constexpr int IDI_PAUSE = 149;
constexpr int IDI_START = 150;
constexpr int IDI_STOP = 151;
constexpr int IDI_UPDATE = 153;
constexpr int IDI_WEB = 154;
constexpr int IDI_EXIT = 155;
constexpr int IDI_HELP = 156;
constexpr int IDI_SETTINGS = 157;
constexpr int IDI_ABOUT = 164;
constexpr int IDI_APP = 165;

// Bitmaps
constexpr int IDB_START = 146;
// A bitmap has a single file, bitmap147.png for this one. The prefix comes from the function
// called, not from the number, so an IDI_ value given to LoadBitmapResource looks for a different
// file.
constexpr int IDB_PAUSE = 147;
constexpr int IDB_STOP = 148;
constexpr int IDB_ADD = 161;
constexpr int IDB_MODIFY = 162;
constexpr int IDB_DELETE = 163;

// Dialog commands
constexpr int IDOK = 1;
// Not interchangeable with IDC_CANCEL_BUTTON: ControlName gives id2 here and id1007 there.
constexpr int IDCANCEL = 2;

// Controls
constexpr int IDC_START = 1000;
constexpr int IDC_STOP = 1001;
constexpr int IDC_BROWSER = 1002;
constexpr int IDC_STATUS_LIST = 1003;
constexpr int IDC_PROGRESS = 1004;
constexpr int IDC_SERVERS_LIST = 1005;
constexpr int IDC_OK = 1006;
constexpr int IDC_CANCEL_BUTTON = 1007;
constexpr int IDC_SCRIPT_URL = 1008;
constexpr int IDC_PAD_VAR = 1009;
constexpr int IDC_PAD_URL = 1010;
constexpr int IDC_CATEGORY_VAR = 1011;
constexpr int IDC_EMAIL = 1012;
constexpr int IDC_EMAIL_VAR = 1013;
constexpr int IDC_DELAY = 1014;
constexpr int IDC_REQUEST_TYPE = 1015;
constexpr int IDC_CATEGORIES = 1016;
constexpr int IDC_DELAY_SPIN = 1017;
// From here on the values do not follow the order of the lines: 1050 to 1057 stand among lower
// ones. Search the whole list before numbering a new control, as two equal values would give two
// widgets the same objectName.
constexpr int IDC_SITE_TIMEOUT_SPIN = 1050;
constexpr int IDC_PARALLEL_SITES_SPIN = 1051;
constexpr int IDC_SOUGHT = 1018;
constexpr int IDC_LOGFILE = 1019;
constexpr int IDC_VIEW_HTML = 1020;
constexpr int IDC_BROWSE_LOGFILE = 1021;
constexpr int IDC_CATEGORY_NAME = 1022;
constexpr int IDC_CATEGORIES_LIST = 1023;
constexpr int IDC_TOTAL = 1024;
constexpr int IDC_SUCCEEDED = 1025;
constexpr int IDC_FAILED = 1026;
constexpr int IDC_IN_PROGRESS = 1052;
constexpr int IDC_SKIP_ACCEPTED = 1053;
constexpr int IDC_STRICT_PAD_CHECK = 1056;
constexpr int IDC_OFFLINE_PAD_CHECK = 1057;
constexpr int IDC_SET_ASIDE = 1054;
constexpr int IDC_SET_ASIDE_NO_PAGE = 1055;
constexpr int IDC_MANUAL_MODE = 1027;
constexpr int IDC_PAUSE = 1028;
constexpr int IDC_LEFT_FRAME = 1029;
constexpr int IDC_PLACEHOLDER = 1030;
constexpr int IDC_UPDATE_CANCEL = 1032;
constexpr int IDC_UPDATE_STATUS = 1033;
constexpr int IDC_ADD = 1034;
constexpr int IDC_DELETE = 1035;
constexpr int IDC_MODIFY = 1036;
constexpr int IDC_PAD_FINDINGS_TEXT = 1040;
constexpr int IDC_PAD_FINDINGS_LIST = 1041;
constexpr int IDC_PAD_START_ANYWAY = 1042;
constexpr int IDC_PAD_CLOSE = 1043;
constexpr int IDC_FILL_FROM_PAD = 1044;
constexpr int IDC_SETTINGS_NOTE = 1045;
constexpr int IDC_ADD_STANDARD = 1046;
constexpr int IDC_PAD_FETCH_STATUS = 1047;
constexpr int IDC_PAD_FETCH_CANCEL = 1048;
constexpr int IDC_SIZE_GRIP = 0xE801; // the size grip of a resizable dialog

// Commands
constexpr int ID_SETTINGS = 32781;
constexpr int ID_SERVERS = 32784;
constexpr int ID_CATEGORIES = 32785;
constexpr int ID_START_SUBMISSION = 32790;
constexpr int ID_STOP_SUBMISSION = 32791;
constexpr int ID_EXIT = 32795;
constexpr int ID_ACCEL_MODIFY = 32796;
constexpr int ID_ACCEL_ADD = 32798;
constexpr int ID_ACCEL_DELETE = 32799;
constexpr int ID_PAUSE_SUBMISSION = 32803;
constexpr int ID_UPDATE_SERVERS = 32805;
constexpr int ID_HELP_TOPICS = 32810;
constexpr int ID_WEB_SITE = 32811;
constexpr int ID_ABOUT = 32812;
constexpr int ID_CHECK_PAD = 32815;
constexpr int ID_OPEN_LAST_REPORT = 32820;
constexpr int ID_RETRY_FAILED = 32821;
constexpr int ID_OPEN_SITE_HISTORY = 32822;

// The objectName a widget with this id carries: "id1000" and so on.
inline QString ControlName(int id)
{
    // The number is written in decimal whatever its form above: 0xE801 becomes id59393.
    return QStringLiteral("id%1").arg(id);
}

} // namespace Ids
