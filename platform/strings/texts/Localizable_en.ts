<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Localizable</name>
    <message>
        <source>00000001</source>
        <translation>A paper jam occurred.</translation>
    </message>
    <message>
        <source>00000005</source>
        <translation>The scan was cancelled.</translation>
    </message>
    <message>
        <source>00000016</source>
        <translation>The save folder cannot be used.</translation>
    </message>
    <message>
        <source>00000027</source>
        <translation>Load more paper to go on.</translation>
    </message>
    <message>
        <source>0000002a</source>
        <translation>Two or more sheets were fed together.</translation>
    </message>
    <message>
        <source>00000036</source>
        <translation>The scanner is not connected.</translation>
    </message>
    <message>
        <source>00000063</source>
        <translation>Every scanned page was blank.</translation>
    </message>
    <message>
        <source>00000072</source>
        <translation>The scanned files could not be registered.</translation>
    </message>
    <message>
        <source>00000101</source>
        <translation>Open the scanner, remove the jammed paper, then press Continue Scanning or Stop. The pages saved so far are kept.</translation>
    </message>
    <message>
        <source>00000105</source>
        <translation>Choose whether the pages scanned so far are kept.</translation>
    </message>
    <message>
        <source>00000116</source>
        <translation>Check that the save folder exists and can be written to, or choose another folder in the profile.</translation>
    </message>
    <message>
        <source>00000127</source>
        <translation>Load the next sheets and press Continue Scanning, or Finish Scanning to keep the pages.</translation>
    </message>
    <message>
        <source>0000012a</source>
        <translation>Load the sheets again, then press Continue Scanning, or finish the scan.</translation>
    </message>
    <message>
        <source>00000136</source>
        <translation>Connect the scanner and turn it on, then scan again.</translation>
    </message>
    <message>
        <source>00000163</source>
        <translation>Check which side of the paper faces the scanner, then scan again.</translation>
    </message>
    <message>
        <source>00000172</source>
        <translation>Try the scan again. If this happens again, restart the computer.</translation>
    </message>
    <message>
        <source>00000326</source>
        <translation>There is not enough disk space to save the scanned files.</translation>
    </message>
    <message>
        <source>00000426</source>
        <translation>Make room on the disk, then scan again.</translation>
    </message>
    <message>
        <source>00000098</source>
        <translation>The scanned pages could not be saved because access to the folder was denied (error %1).</translation>
    </message>
    <message>
        <source>00004001</source>
        <translation>The scan could not start because its settings could not be written (error %1).</translation>
    </message>
    <message>
        <source>00003008</source>
        <translation>The registration program ended unexpectedly (error %1).</translation>
    </message>
    <message>
        <source>00003009</source>
        <translation>The image-processing program ended unexpectedly (error %1).</translation>
    </message>
    <message>
        <source>00003013</source>
        <translation>A file name or folder path is too long.</translation>
    </message>
    <message>
        <source>0000301a</source>
        <translation>The save folder cannot be used.</translation>
    </message>
    <message>
        <source>00003108</source>
        <translation>The pages of this scan could not be saved. Scan again.</translation>
    </message>
    <message>
        <source>00003109</source>
        <translation>The pages of this scan could not be processed. Scan again.</translation>
    </message>
    <message>
        <source>00003113</source>
        <translation>Choose a shorter file name or save folder in the profile, then scan again.</translation>
    </message>
    <message>
        <source>0000311a</source>
        <translation>The scanned files wait in a temporary folder. Choose another save folder and press Retry, or stop the scan.</translation>
    </message>
    <message>
        <source>AddProfileErrorMsg</source>
        <translation>The profile could not be created. The scanner may hold too many profiles.</translation>
    </message>
    <message>
        <source>AddProfileErrorMsg_Device</source>
        <translation>The profile could not be created: another scanner is selected now.</translation>
    </message>
    <message>
        <source>AddProfileErrorMsg_Ocuppy</source>
        <translation>The profile could not be created while the scanner is busy. Try again when scanning has ended.</translation>
    </message>
    <message>
        <source>AlertWifiToolLaunched</source>
        <translation>The Wi-Fi setup tool is running. Quit it, then start the scanner program again.</translation>
    </message>
    <message>
        <source>BatteryBATTypeLowMessageContent</source>
        <translation>The battery of the %1 is low. Charge the %1 soon.</translation>
    </message>
    <message>
        <source>BatteryLostMessageContent</source>
        <translation>The %1 turned off because its battery ran out.</translation>
    </message>
    <message>
        <source>BatterySleepDevMsgContent</source>
        <translation>The %1 went to sleep to save its battery.</translation>
    </message>
    <message>
        <source>BatteryUSBTypeLowMessageContent</source>
        <translation>The battery of the %1 is low. It keeps running on USB power.</translation>
    </message>
    <message>
        <source>CheckGlossyPaperWarningDetail</source>
        <translation>Glossy paper may not feed well. Scanning goes on; check the pages when it ends.</translation>
    </message>
    <message>
        <source>CropMsg</source>
        <translation>The pages could not be cropped to the size of the document. Place the document straight with its edges visible and scan again.</translation>
    </message>
    <message>
        <source>CropMsgCheck</source>
        <translation>Don't show this message again</translation>
    </message>
    <message>
        <source>DazuVersionLow</source>
        <translation>A newer version of the scanner home is needed. Update it now?</translation>
    </message>
    <message>
        <source>DeleteConfirmMsg</source>
        <translation>Do you want to keep the pages scanned so far?</translation>
    </message>
    <message>
        <source>DeviceUsed</source>
        <translation>The scanner is being used by another computer or program.</translation>
    </message>
    <message>
        <source>DeviceUsedFalcon</source>
        <translation>The %1 is connected to another computer. Release the %1 there and try again.</translation>
    </message>
    <message>
        <source>DeviceUsedRaven</source>
        <translation>The %1 is being used by another computer or program. Release it there and try again.</translation>
    </message>
    <message>
        <source>EScanAbout_Content_No_Blank_Excluded</source>
        <translation>In this mode the scanner saves every page as it is scanned; blank pages are kept.</translation>
    </message>
    <message>
        <source>EScanAbout_Content_Notice</source>
        <translation>Settings that need the computer are not applied.</translation>
    </message>
    <message>
        <source>EScanAbout_Help</source>
        <translation>More about this mode</translation>
    </message>
    <message>
        <source>EScanAbout_Show_Again</source>
        <translation>Show this message again</translation>
    </message>
    <message>
        <source>EScanAbout_Title</source>
        <translation>About this scan mode</translation>
    </message>
    <message>
        <source>EScanAbout_Window_Title</source>
        <translation>Scanning without a computer</translation>
    </message>
    <message>
        <source>EndedScanOfferedMsg</source>
        <translation>A scan that could not be stored was moved to %1.</translation>
    </message>
    <message>
        <source>EndedScanOfferedTitle</source>
        <translation>A scan could not be stored</translation>
    </message>
    <message>
        <source>ErrBtnContinue</source>
        <translation>Continue Scanning</translation>
    </message>
    <message>
        <source>ErrBtnFinish</source>
        <translation>Finish Scanning</translation>
    </message>
    <message>
        <source>ErrBtnMultiFeed</source>
        <translation>Show the multi-feed window next time</translation>
    </message>
    <message>
        <source>ErrBtnMultiFeedSave</source>
        <translation>Keep the multi-fed pages</translation>
    </message>
    <message>
        <source>ErrBtnQuit</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>ErrBtnStop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>ErrTxtBack</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>ErrTxtContinueWndTitle</source>
        <translation>Continue Scanning</translation>
    </message>
    <message>
        <source>ErrTxtEnlargePrompt</source>
        <translation>Click to enlarge</translation>
    </message>
    <message>
        <source>ErrTxtErrorWhitePages</source>
        <translation>No page was saved.</translation>
    </message>
    <message>
        <source>ErrTxtFace</source>
        <translation>Front</translation>
    </message>
    <message>
        <source>ErrTxtFullDiskURL</source>
        <translation>err_full_disk</translation>
    </message>
    <message>
        <source>ErrTxtNoImg</source>
        <translation>No image</translation>
    </message>
    <message>
        <source>ErrTxtRetryBtn</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>ErrTxtRetryMsg</source>
        <translation>The documents cannot be stored now. Close the home application's settings and try again.</translation>
    </message>
    <message>
        <source>ErrTxtSheetNumTitle</source>
        <translation>Sheets scanned:</translation>
    </message>
    <message>
        <source>ErrTxtSheetNumUnit</source>
        <translation> sheet(s)</translation>
    </message>
    <message>
        <source>ErrTxtSkipScanBackFace</source>
        <translation>Skip the Back Side</translation>
    </message>
    <message>
        <source>ErrTxtTrouble</source>
        <translation>Troubleshooting</translation>
    </message>
    <message>
        <source>ErrTxtWndMessageBracken</source>
        <translation>Continue or finish on the scanner's touch panel.</translation>
    </message>
    <message>
        <source>ErrTxtWndTitle</source>
        <translation>Scan Error</translation>
    </message>
    <message>
        <source>FailToCreateDevice</source>
        <translation>The scanner did not respond. Turn it off and on again, then reconnect it.</translation>
    </message>
    <message>
        <source>FirmVersionLow</source>
        <translation>New firmware is available for your scanner. Update it with the firmware updater.</translation>
    </message>
    <message>
        <source>FolderInvalidMsg</source>
        <translation>The save folder cannot be used. The scanned files are kept in %1. Delete them?</translation>
    </message>
    <message>
        <source>ForceMergeBtn</source>
        <translation>Merge Front and Back...</translation>
    </message>
    <message>
        <source>ForceMergeDescription</source>
        <translation>Choose how the two sides are joined into one page.</translation>
    </message>
    <message>
        <source>ForceMergeHandling</source>
        <translation>Merging...</translation>
    </message>
    <message>
        <source>ForceMergeLeft1Right2</source>
        <translation>Front left, back right</translation>
    </message>
    <message>
        <source>ForceMergeLeft2Right1</source>
        <translation>Back left, front right</translation>
    </message>
    <message>
        <source>ForceMergeLeftRotate</source>
        <translation>Rotate Left</translation>
    </message>
    <message>
        <source>ForceMergeLink</source>
        <translation>How are the two halves merged?</translation>
    </message>
    <message>
        <source>ForceMergeMsg_Fail</source>
        <translation>The two halves of the carrier sheet could not be merged automatically. They are kept as two pages; click "Merge Front and Back..." to merge them by hand.</translation>
    </message>
    <message>
        <source>ForceMergeMsg_Success</source>
        <translation>The two halves of the carrier sheet were merged into one page.</translation>
    </message>
    <message>
        <source>ForceMergeRightRotate</source>
        <translation>Rotate Right</translation>
    </message>
    <message>
        <source>ForceMergeTitle</source>
        <translation>Merge Front and Back</translation>
    </message>
    <message>
        <source>ForceMergeTop1Down2</source>
        <translation>Front on top, back below</translation>
    </message>
    <message>
        <source>ForceMergeTop2Down1</source>
        <translation>Back on top, front below</translation>
    </message>
    <message>
        <source>HelpManualHost</source>
        <translation>https://help.invalid</translation>
    </message>
    <message>
        <source>HelpTroubleHost</source>
        <translation>https://support.invalid</translation>
    </message>
    <message>
        <source>HelpURLCommon</source>
        <translation>/en/</translation>
    </message>
    <message>
        <source>IDS_ACCOUNT_BTN_SCANNER_ADD</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>IDS_ACCOUNT_BTN_SCANNER_CANCEL</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>IDS_ACCOUNT_CERTIFICATE_BTN_SCANNER_SELECT</source>
        <translation>Select Scanner</translation>
    </message>
    <message>
        <source>IDS_ACCOUNT_CLEAN</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>IDS_ACCOUNT_DEVICE_SELECTION_LIST_TITLE</source>
        <translation>Scanners</translation>
    </message>
    <message>
        <source>IDS_ACCOUNT_DEVICE_SELECTION_WND_DESC</source>
        <translation>Select the scanners that use this account.</translation>
    </message>
    <message>
        <source>IDS_ACCOUNT_DEVICE_SELECTION_WND_TITLE</source>
        <translation>Select Scanners</translation>
    </message>
    <message>
        <source>IDS_ACCOUNT_PAGE</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>IDS_ADDAPP_LOCATIONTITLE</source>
        <translation>Location:</translation>
    </message>
    <message>
        <source>IDS_ADDAPP_NAMETITLE</source>
        <translation>Application name:</translation>
    </message>
    <message>
        <source>IDS_ADDAPP_SUPPORTFORMAT</source>
        <translation>Supported file formats:</translation>
    </message>
    <message>
        <source>IDS_ADDAPP_SUPPORTFORMATFORCARD</source>
        <translation>Supported formats for business cards:</translation>
    </message>
    <message>
        <source>IDS_ADDAPP_SUPPORTFORMATFORDOC</source>
        <translation>Supported formats for documents:</translation>
    </message>
    <message>
        <source>IDS_ADDAPP_TITLE</source>
        <translation>Add Application</translation>
    </message>
    <message>
        <source>IDS_ADDEDITWND_SAVEFOLDERDESCFORNP</source>
        <translation>Choose the network folder where scanned files are saved.</translation>
    </message>
    <message>
        <source>IDS_ADDORREMOVE_MAXNUMBER</source>
        <translation>You can add up to 20 applications.</translation>
    </message>
    <message>
        <source>IDS_ADDORREMOVE_TABLE_COLUMN_LOCATION</source>
        <translation>Location</translation>
    </message>
    <message>
        <source>IDS_ADDORREMOVE_TABLE_COLUMN_NAME</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>IDS_ADDORREMOVE_TITLE</source>
        <translation>Applications</translation>
    </message>
    <message>
        <source>IDS_ADDORREMOVE_WINDOW_TITLE</source>
        <translation>Add or Remove Applications</translation>
    </message>
    <message>
        <source>IDS_ADDRESS</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>IDS_ADD_COVER</source>
        <translation>Choose a template on the left to start the new profile.</translation>
    </message>
    <message>
        <source>IDS_AGREEMENT_BUTTON_TOOLTIP</source>
        <translation>Read and accept the terms of use.</translation>
    </message>
    <message>
        <source>IDS_AIDB_Update_Button_Title</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>IDS_APPLICATIONNAME_ACROBAT</source>
        <translation>PDF Editor</translation>
    </message>
    <message>
        <source>IDS_APPLICATIONNAME_ACROBATREADER</source>
        <translation>PDF Reader</translation>
    </message>
    <message>
        <source>IDS_APPLICATIONNAME_PDFCONVERTER</source>
        <translation>PDF Converter</translation>
    </message>
    <message>
        <source>IDS_APPLICATIONNAME_POWERPDF</source>
        <translation>PDF Office</translation>
    </message>
    <message>
        <source>IDS_APPLICATIONNONE</source>
        <translation>None</translation>
    </message>
    <message>
        <source>IDS_APPNAME_DISPLAYINFINDER</source>
        <translation>Show in File Manager</translation>
    </message>
    <message>
        <source>IDS_APPNAME_DISPLAYINHOME</source>
        <translation>Show in Quvindra Zove</translation>
    </message>
    <message>
        <source>IDS_APPNAME_OFFICEDEFAULTAPP</source>
        <translation>Default Office Application</translation>
    </message>
    <message>
        <source>IDS_AUTOPOWER_BATTERYPOWEROFF</source>
        <translation>Turn off when on battery after:</translation>
    </message>
    <message>
        <source>IDS_AUTOPOWER_POWEROFF</source>
        <translation>Turn off automatically after:</translation>
    </message>
    <message>
        <source>IDS_AUTOPOWER_TITLE</source>
        <translation>Automatic Power Off</translation>
    </message>
    <message>
        <source>IDS_Access_Check_Link_Message</source>
        <translation>How to allow access</translation>
    </message>
    <message>
        <source>IDS_Alert_Message_Empty_Notice</source>
        <translation>There are no notices.</translation>
    </message>
    <message>
        <source>IDS_AppLanguage</source>
        <translation>english</translation>
    </message>
    <message>
        <source>IDS_AssistantDB_Update_ImExport_Error_Message</source>
        <translation>The data cannot be imported or exported while the search data is being updated. Try again later.</translation>
    </message>
    <message>
        <source>IDS_AssistantDB_Update_KeywordSearch_Error_Message</source>
        <translation>Keyword search is unavailable while the search data is being updated. Try again later.</translation>
    </message>
    <message>
        <source>IDS_BASIC_ESCANMODE</source>
        <translation>Show a message after a scan in V-ozav mode</translation>
    </message>
    <message>
        <source>IDS_BASIC_SHOWMENUBA</source>
        <translation>Show the icon in the menu bar</translation>
    </message>
    <message>
        <source>IDS_BASIC_SHOWSCANWINDOW</source>
        <translation>Show the scan window</translation>
    </message>
    <message>
        <source>IDS_BATTERYPOWEROFF_FIFTENMINUTE</source>
        <translation>15 minutes</translation>
    </message>
    <message>
        <source>IDS_BATTERYPOWEROFF_FIVEMINUTE</source>
        <translation>5 minutes</translation>
    </message>
    <message>
        <source>IDS_BATTERYPOWEROFF_ONEMINUTE</source>
        <translation>1 minute</translation>
    </message>
    <message>
        <source>IDS_BATTERYPOWEROFF_TENMINUTE</source>
        <translation>10 minutes</translation>
    </message>
    <message>
        <source>IDS_BATTERYPOWEROFF_THREEMINUTE</source>
        <translation>3 minutes</translation>
    </message>
    <message>
        <source>IDS_BOOKDIVIDETYPE_ONEPAGE</source>
        <translation>Single page</translation>
    </message>
    <message>
        <source>IDS_BOOKDIVIDETYPE_TWOPAGELR</source>
        <translation>Two pages, left to right</translation>
    </message>
    <message>
        <source>IDS_BOOKDIVIDETYPE_TWOPAGERL</source>
        <translation>Two pages, right to left</translation>
    </message>
    <message>
        <source>IDS_BTN_ACCOUNT_CHANGE</source>
        <translation>Change Account</translation>
    </message>
    <message>
        <source>IDS_BTN_CLEAN</source>
        <translation>Clean</translation>
    </message>
    <message>
        <source>IDS_BTN_CLOSE</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>IDS_BTN_DOCUMENTUINT</source>
        <translation>Document Unit</translation>
    </message>
    <message>
        <source>IDS_BTN_GET</source>
        <translation>Get</translation>
    </message>
    <message>
        <source>IDS_BTN_MOVE</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>IDS_BTN_OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>IDS_BTN_OPENMAIL</source>
        <translation>Open Mail</translation>
    </message>
    <message>
        <source>IDS_BTN_RETRY</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>IDS_BTN_SIGNAGAIN</source>
        <translation>Sign In Again</translation>
    </message>
    <message>
        <source>IDS_BUSINESSCARD_ADDRESS</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>IDS_BUSINESSCARD_COMPANY</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>IDS_BUSINESSCARD_DEPARTMENT</source>
        <translation>Department</translation>
    </message>
    <message>
        <source>IDS_BUSINESSCARD_EMAIL</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>IDS_BUSINESSCARD_FAXNUMBER</source>
        <translation>Fax number</translation>
    </message>
    <message>
        <source>IDS_BUSINESSCARD_JOBTITLE</source>
        <translation>Job title</translation>
    </message>
    <message>
        <source>IDS_BUSINESSCARD_MOBILE</source>
        <translation>Mobile</translation>
    </message>
    <message>
        <source>IDS_BUSINESSCARD_NAME</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>IDS_BUSINESSCARD_PHONENUMBER</source>
        <translation>Phone number</translation>
    </message>
    <message>
        <source>IDS_BUSINESSCARD_SCANDATE</source>
        <translation>Scan date</translation>
    </message>
    <message>
        <source>IDS_BUSINESSCARD_WEBSITE</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>IDS_BUSINESSCARD_ZIPCODE</source>
        <translation>Postal code</translation>
    </message>
    <message>
        <source>IDS_Button_Mail</source>
        <translation>Mail</translation>
    </message>
    <message>
        <source>IDS_Button_Poi</source>
        <translation>Map</translation>
    </message>
    <message>
        <source>IDS_Button_URL</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>IDS_CERTIFICATE_ENTRY_CA</source>
        <translation>CA certificate:</translation>
    </message>
    <message>
        <source>IDS_CERTIFICATE_ENTRY_CADES</source>
        <translation>The certificate of the authority that signed the server's certificate.</translation>
    </message>
    <message>
        <source>IDS_CERTIFICATE_ENTRY_CLIENT</source>
        <translation>Client certificate:</translation>
    </message>
    <message>
        <source>IDS_CERTIFICATE_ENTRY_CLIENTDES</source>
        <translation>The certificate the scanner presents to the network.</translation>
    </message>
    <message>
        <source>IDS_CERTIFICATE_ENTRY_FILEEX</source>
        <translation>Certificate file:</translation>
    </message>
    <message>
        <source>IDS_CERTIFICATE_ENTRY_PSWEX</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>IDS_CERTIFICATE_ENTRY_TITLE</source>
        <translation>Certificates</translation>
    </message>
    <message>
        <source>IDS_CHECK_DELETE_PROFILE_WINDOW_DELETEERRMESSAGE</source>
        <translation>The profile could not be deleted.</translation>
    </message>
    <message>
        <source>IDS_CHECK_DELETE_PROFILE_WINDOW_DELMESSAGE</source>
        <translation>Are you sure you want to delete the selected profiles?</translation>
    </message>
    <message>
        <source>IDS_CHECK_DELETE_PROFILE_WINDOW_LABELDELETE</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>IDS_CHECK_DELETE_PROFILE_WINDOW_LPONEMESSAGE</source>
        <translation>At least one profile must remain.</translation>
    </message>
    <message>
        <source>IDS_CHECK_DELETE_PROFILE_WINDOW_TITLE</source>
        <translation>Delete Profiles</translation>
    </message>
    <message>
        <source>IDS_CLOUDAPPNOTINSTALL_HELP</source>
        <translation>How to install the cloud application</translation>
    </message>
    <message>
        <source>IDS_CLOUDSERVICE_CLIENTAPPNAME_DROPBOX</source>
        <translation>Dropbox</translation>
    </message>
    <message>
        <source>IDS_CLOUDSERVICE_CLIENTAPPNAME_EVERNOTE</source>
        <translation>Evernote</translation>
    </message>
    <message>
        <source>IDS_CLOUDSERVICE_CLIENTAPPNAME_GOOGLEDRIVE</source>
        <translation>Google Drive</translation>
    </message>
    <message>
        <source>IDS_CLOUDSERVICE_CLIENTAPPNAME_ONEDRIVE</source>
        <translation>OneDrive</translation>
    </message>
    <message>
        <source>IDS_CLOUD_AVAILABLE_FOLLOWING_SCANERS</source>
        <translation>Available with the following scanners:</translation>
    </message>
    <message>
        <source>IDS_CLOUD_SYNCING</source>
        <translation>Synchronising…</translation>
    </message>
    <message>
        <source>IDS_COLMODE_AUTO</source>
        <translation>Auto Color Detection</translation>
    </message>
    <message>
        <source>IDS_COLMODE_BLACKANDWHRITE</source>
        <translation>Black &amp; White</translation>
    </message>
    <message>
        <source>IDS_COLMODE_COLOR</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>IDS_COLMODE_GRAY</source>
        <translation>Gray</translation>
    </message>
    <message>
        <source>IDS_COMPANY</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>IDS_COMPANY_KANA</source>
        <translation>Company (reading)</translation>
    </message>
    <message>
        <source>IDS_COMPRESSQTBL_1</source>
        <translation>Low (small file)</translation>
    </message>
    <message>
        <source>IDS_COMPRESSQTBL_2</source>
        <translation>Medium low</translation>
    </message>
    <message>
        <source>IDS_COMPRESSQTBL_3</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>IDS_COMPRESSQTBL_4</source>
        <translation>Medium high</translation>
    </message>
    <message>
        <source>IDS_COMPRESSQTBL_5</source>
        <translation>High</translation>
    </message>
    <message>
        <source>IDS_COMPRESSQTBL_6</source>
        <translation>Highest (large file)</translation>
    </message>
    <message>
        <source>IDS_CONFIRM_ADD_CLOUD_PROFILE</source>
        <translation>Do you want to add a profile for the cloud service?</translation>
    </message>
    <message>
        <source>IDS_CONNECTVIEW_CONNECTBTN</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>IDS_CONNECTVIEW_CONNECTBTN_TOOLTIP</source>
        <translation>Connect to the scanner.</translation>
    </message>
    <message>
        <source>IDS_CONNECTVIEW_LABELINFO</source>
        <translation>The scanner is not connected.</translation>
    </message>
    <message>
        <source>IDS_CONSUME_ASSY_EX</source>
        <translation>Pad assembly:</translation>
    </message>
    <message>
        <source>IDS_CONSUME_BOXEX</source>
        <translation>Consumables:</translation>
    </message>
    <message>
        <source>IDS_CONSUME_BOXMEASURE</source>
        <translation>sheets</translation>
    </message>
    <message>
        <source>IDS_CONSUME_BOXTITLE</source>
        <translation>Consumables</translation>
    </message>
    <message>
        <source>IDS_CONSUME_BOX_ASSY</source>
        <translation>Pad assembly</translation>
    </message>
    <message>
        <source>IDS_CONSUME_BOX_ROLLSET_HERONI</source>
        <translation>Roller set</translation>
    </message>
    <message>
        <source>IDS_CONSUME_COUNTEX</source>
        <translation>Sheets scanned since replacement:</translation>
    </message>
    <message>
        <source>IDS_CONSUME_DES</source>
        <translation>Replace the consumables when the count reaches the recommended number of sheets.</translation>
    </message>
    <message>
        <source>IDS_CONSUME_RESET</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>IDS_CONSUME_ROLLSET_HERONI</source>
        <translation>Roller set:</translation>
    </message>
    <message>
        <source>IDS_CONSUME_TOTALEX</source>
        <translation>Total sheets scanned:</translation>
    </message>
    <message>
        <source>IDS_CONSUME_WINDOWTITLE</source>
        <translation>Consumables</translation>
    </message>
    <message>
        <source>IDS_CONTENTSCORRECTIONTYPE_BOTH</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>IDS_CONTENTSCORRECTIONTYPE_DOUBLEPAGESPREAD</source>
        <translation>Two-page spread</translation>
    </message>
    <message>
        <source>IDS_CONTENTSCORRECTIONTYPE_FLAT</source>
        <translation>Flat document</translation>
    </message>
    <message>
        <source>IDS_CONTINUERP_KEEPONDESC</source>
        <translation>Keep scanning until you press Stop.</translation>
    </message>
    <message>
        <source>IDS_CONTINUERP_NOMALDESC</source>
        <translation>Scan the loaded sheets, then stop.</translation>
    </message>
    <message>
        <source>IDS_CONTINUE_ESCANMODE_PAGETURNDETECTION</source>
        <translation>Detect page turns</translation>
    </message>
    <message>
        <source>IDS_CONTINUE_ESCANMODE_TIMED</source>
        <translation>Timed interval</translation>
    </message>
    <message>
        <source>IDS_CONTINUE_KEEPON</source>
        <translation>Continuous scan</translation>
    </message>
    <message>
        <source>IDS_CONTINUE_KEEPONDESC</source>
        <translation>Load the next sheets and the scan continues automatically.</translation>
    </message>
    <message>
        <source>IDS_CONTINUE_KEEPONDESCTAMARACK</source>
        <translation>Insert the next sheet and the scan continues automatically.</translation>
    </message>
    <message>
        <source>IDS_CONTINUE_MANUAL</source>
        <translation>Manual feed</translation>
    </message>
    <message>
        <source>IDS_CONTINUE_MANUALDESC</source>
        <translation>Press Continue Scanning to scan more sheets.</translation>
    </message>
    <message>
        <source>IDS_CONTINUE_NOMAL</source>
        <translation>Single scan</translation>
    </message>
    <message>
        <source>IDS_CONTINUE_NOMALDESC</source>
        <translation>The scan ends after the loaded sheets.</translation>
    </message>
    <message>
        <source>IDS_COUNTRY</source>
        <translation>Country</translation>
    </message>
    <message>
        <source>IDS_CS_PAGESZCODE_A3</source>
        <translation>A3 (with carrier sheet)</translation>
    </message>
    <message>
        <source>IDS_CS_PAGESZCODE_AUTO</source>
        <translation>Automatic (with carrier sheet)</translation>
    </message>
    <message>
        <source>IDS_CS_PAGESZCODE_AUTO2</source>
        <translation>Automatic, both sides joined (with carrier sheet)</translation>
    </message>
    <message>
        <source>IDS_CS_PAGESZCODE_B4</source>
        <translation>B4 (with carrier sheet)</translation>
    </message>
    <message>
        <source>IDS_CS_PAGESZCODE_DOUBLELETTER</source>
        <translation>Double Letter (with carrier sheet)</translation>
    </message>
    <message>
        <source>IDS_CS_PROCCROP</source>
        <translation>Crop</translation>
    </message>
    <message>
        <source>IDS_CS_PROCUNITE</source>
        <translation>Join both sides</translation>
    </message>
    <message>
        <source>IDS_CS_SEPAPAGESZ_A3</source>
        <translation>A3 (separate sides)</translation>
    </message>
    <message>
        <source>IDS_CollectInquiryFile_showMsg</source>
        <translation>The inquiry file is saved in a folder you choose. Continue?</translation>
    </message>
    <message>
        <source>IDS_CollectLog_OtherDevice_showMessage_AddPrivacy</source>
        <translation>The support logs hold information about this computer and the connected devices. They are saved on this computer only; nothing is sent. Continue?</translation>
    </message>
    <message>
        <source>IDS_CollectLog_authorizationErr</source>
        <translation>Administrator rights could not be obtained. The support logs were not collected.</translation>
    </message>
    <message>
        <source>IDS_CollectLog_collectFAILED</source>
        <translation>The support logs could not be collected.</translation>
    </message>
    <message>
        <source>IDS_CollectLog_collectSUCCESS</source>
        <translation>The support data has been saved:
%@</translation>
    </message>
    <message>
        <source>IDS_CollectLog_showMessage_AddPrivacy</source>
        <translation>The support logs hold information about this computer and the scanner. They are saved on this computer only; nothing is sent. Continue?</translation>
    </message>
    <message>
        <source>IDS_CollectLog_volGoneErr</source>
        <translation>The destination has no room left. Choose another folder and try again.</translation>
    </message>
    <message>
        <source>IDS_Confirm_DeleteFileInNetWork</source>
        <translation>The selected files are deleted from the network folder and cannot be restored. Delete them?</translation>
    </message>
    <message>
        <source>IDS_Confirm_DeleteFileInTrash</source>
        <translation>The selected files are deleted permanently. Delete them?</translation>
    </message>
    <message>
        <source>IDS_Confirm_DeleteFileNotInDirectory</source>
        <translation>Some of the selected files are not in a folder of Quvindra Zove. Delete them anyway?</translation>
    </message>
    <message>
        <source>IDS_Confirm_RemoveAllFromTrash</source>
        <translation>All files in the Trash are deleted permanently. Empty the Trash?</translation>
    </message>
    <message>
        <source>IDS_Confirm_RemoveFolder</source>
        <translation>Are you sure you want to remove the folder and its files?</translation>
    </message>
    <message>
        <source>IDS_Confirm_RemoveLabel</source>
        <translation>Are you sure you want to remove the label "%1"?</translation>
    </message>
    <message>
        <source>IDS_Confirm_RemoveNetworkFolder</source>
        <translation>The network folder is removed from the list. Its files are kept. Remove it?</translation>
    </message>
    <message>
        <source>IDS_Confirm_RemoveNetworkUserFolder</source>
        <translation>The folder and its files are deleted from the network folder. Delete it?</translation>
    </message>
    <message>
        <source>IDS_Confirm_RemoveUserFolder</source>
        <translation>The folder and its files are moved to the Trash. Remove it?</translation>
    </message>
    <message>
        <source>IDS_DATASYNCED_DeleteBtn_Msg</source>
        <translation>Delete the selected data from the cloud?</translation>
    </message>
    <message>
        <source>IDS_DATASYNCED_FileDelete_Msg</source>
        <translation>The file has been deleted from the cloud.</translation>
    </message>
    <message>
        <source>IDS_DATASYNCED_NODATA_MSG</source>
        <translation>There is no synchronised data.</translation>
    </message>
    <message>
        <source>IDS_DATASYNCED_NODATA_MSG_ONE</source>
        <translation>There is no data yet.</translation>
    </message>
    <message>
        <source>IDS_DATASYNCED_NODATA_PROFILESCAN_MSG</source>
        <translation>Scan with a cloud profile to see the data here.</translation>
    </message>
    <message>
        <source>IDS_DATASYNCED_NODATA_PROFILE_MSG</source>
        <translation>Add a cloud profile to synchronise data.</translation>
    </message>
    <message>
        <source>IDS_DATASYNCED_QCLOUD_SERVER_ERROR_TOOLTIP</source>
        <translation>The cloud server reported an error.</translation>
    </message>
    <message>
        <source>IDS_DATASYNCED_REFRESHTOKEN_ERROR_MSG</source>
        <translation>Your sign-in has expired. Sign in to %@ again.</translation>
    </message>
    <message>
        <source>IDS_DATASYNCED_REFRESH_MENU_TITLE</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>IDS_DATASYNCED_RELEASEFOLDER_ERROR_MSG</source>
        <translation>The synchronised folder could not be released.</translation>
    </message>
    <message>
        <source>IDS_DATASYNCED_RELOAD_ERROR_MSG</source>
        <translation>The data could not be reloaded. Try again later.</translation>
    </message>
    <message>
        <source>IDS_DATASYNCED_SAVEDATA_ERROR_MSG</source>
        <translation>The data could not be saved.</translation>
    </message>
    <message>
        <source>IDS_DATASYNCED_STORAGECHANGE_ERROR_MSG</source>
        <translation>The storage of the cloud service has changed. Check the settings of the service.</translation>
    </message>
    <message>
        <source>IDS_DATASYNCED_SYNCDATA_CONNECT_ERROR_MSG</source>
        <translation>The cloud service cannot be reached. Check the network connection.</translation>
    </message>
    <message>
        <source>IDS_DATASYNCED_SYNCDATA_ERROR_TITLE</source>
        <translation>Synchronisation Error</translation>
    </message>
    <message>
        <source>IDS_DATASYNCED_SYNCDATA_ERROR_TOOLTIP</source>
        <translation>The data could not be synchronised.</translation>
    </message>
    <message>
        <source>IDS_DATASYNCED_SYNCDATA_FOLDER_ERROR_MSG</source>
        <translation>The folder for synchronised data cannot be used.</translation>
    </message>
    <message>
        <source>IDS_DATASYNCED_SYNCDATA_OUTOFDISK_ERROR_MSG</source>
        <translation>There is not enough disk space to synchronise the data.</translation>
    </message>
    <message>
        <source>IDS_DATASYNCED_SYNC_ERROR_FORMULTIPLE</source>
        <translation>Some data could not be synchronised.</translation>
    </message>
    <message>
        <source>IDS_DATASYNCED_UPLOAD_REFRESHTOKEN_ERROR_TOOLTIP</source>
        <translation>Your sign-in has expired. Sign in again to upload.</translation>
    </message>
    <message>
        <source>IDS_DATASYNCED_UPLOAD_STORAGECHANGE_ERROR_TOOLTIP</source>
        <translation>The storage of the cloud service has changed; the data was not uploaded.</translation>
    </message>
    <message>
        <source>IDS_DATASYNC_ACCOUNT_LOGIN_TITLE</source>
        <translation>Sign In</translation>
    </message>
    <message>
        <source>IDS_DATASYNC_ACCOUNT_LOGIN_TITLE_TIP</source>
        <translation>Sign in to synchronise your data.</translation>
    </message>
    <message>
        <source>IDS_DATASYNC_BUTTON_TITLE</source>
        <translation>Synchronise</translation>
    </message>
    <message>
        <source>IDS_DATASYNC_ERR_OPENFILES_UPDATED</source>
        <translation>The open files have been updated on the cloud. Close them and open them again.</translation>
    </message>
    <message>
        <source>IDS_DATASYNC_EXIST_ACCOUNT_LOGIN_TITLE_TIP</source>
        <translation>Sign in with your existing account.</translation>
    </message>
    <message>
        <source>IDS_DATASYNC_MENUITEM_MODIFYDATE_TITLE</source>
        <translation>Date Synchronised</translation>
    </message>
    <message>
        <source>IDS_DATASYNC_NEW_ACCOUNT_LOGIN_TITLE_TIP</source>
        <translation>Create a new account.</translation>
    </message>
    <message>
        <source>IDS_DATASYNC_NOTSENDED_TITLE</source>
        <translation>Not sent</translation>
    </message>
    <message>
        <source>IDS_DATASYNC_PROGRESS_WINDOW_DEALCONTNT_TIP</source>
        <translation>Processing the data…</translation>
    </message>
    <message>
        <source>IDS_DATASYNC_PROGRESS_WINDOW_TITLE</source>
        <translation>Synchronising</translation>
    </message>
    <message>
        <source>IDS_DATASYNC_REMOVE_UNKNOW_ERROR_MSG</source>
        <translation>The data could not be removed because of an unknown error.</translation>
    </message>
    <message>
        <source>IDS_DATASYNC_SENDDING_TITLE</source>
        <translation>Sending</translation>
    </message>
    <message>
        <source>IDS_DATASYNC_SENDED_TITLE</source>
        <translation>Sent</translation>
    </message>
    <message>
        <source>IDS_DATASYNC_SENDWAIT_TITLE</source>
        <translation>Waiting to send</translation>
    </message>
    <message>
        <source>IDS_DATASYNC_SERVICE_ACCOUNT_NAME</source>
        <translation>Account:</translation>
    </message>
    <message>
        <source>IDS_DATASYNC_STOP_DATASYNC_DETAIL_BUTTON</source>
        <translation>What is deleted?</translation>
    </message>
    <message>
        <source>IDS_DATASYNC_STOP_DATASYNC_DETAIL_MSG</source>
        <translation>The synchronised copies of the selected contents are deleted from the synchronisation service. The contents on this computer stay as they are.</translation>
    </message>
    <message>
        <source>IDS_DATASYNC_STOP_DATASYNC_MSG</source>
        <translation>Stop synchronising?</translation>
    </message>
    <message>
        <source>IDS_DATASYNC_SYNCINF_MSG</source>
        <translation>Synchronisation information</translation>
    </message>
    <message>
        <source>IDS_DATASYNC_ShowData_Error_Msg</source>
        <translation>The data cannot be shown.</translation>
    </message>
    <message>
        <source>IDS_DATASYNC_TAB_TOOLTIP</source>
        <translation>Synchronised data</translation>
    </message>
    <message>
        <source>IDS_DATEFORMAT_DDMMYYYY</source>
        <translation>DDMMYYYY</translation>
    </message>
    <message>
        <source>IDS_DATEFORMAT_DDMMYYYYHHMMSS</source>
        <translation>DDMMYYYYhhmmss</translation>
    </message>
    <message>
        <source>IDS_DATEFORMAT_DDMMYYYYHHMMSSWITHDASH</source>
        <translation>DD-MM-YYYY-hh-mm-ss</translation>
    </message>
    <message>
        <source>IDS_DATEFORMAT_DDMMYYYYHHMMSSWITHUNDERLINE</source>
        <translation>DD_MM_YYYY_hh_mm_ss</translation>
    </message>
    <message>
        <source>IDS_DATEFORMAT_DDMMYYYYWITHDASH</source>
        <translation>DD-MM-YYYY</translation>
    </message>
    <message>
        <source>IDS_DATEFORMAT_DDMMYYYYWITHUNDERLINE</source>
        <translation>DD_MM_YYYY</translation>
    </message>
    <message>
        <source>IDS_DATEFORMAT_MMDDYYYY</source>
        <translation>MMDDYYYY</translation>
    </message>
    <message>
        <source>IDS_DATEFORMAT_MMDDYYYYHHMMSS</source>
        <translation>MMDDYYYYhhmmss</translation>
    </message>
    <message>
        <source>IDS_DATEFORMAT_MMDDYYYYHHMMSSWITHDASH</source>
        <translation>MM-DD-YYYY-hh-mm-ss</translation>
    </message>
    <message>
        <source>IDS_DATEFORMAT_MMDDYYYYHHMMSSWITHUNDERLINE</source>
        <translation>MM_DD_YYYY_hh_mm_ss</translation>
    </message>
    <message>
        <source>IDS_DATEFORMAT_MMDDYYYYWITHDASH</source>
        <translation>MM-DD-YYYY</translation>
    </message>
    <message>
        <source>IDS_DATEFORMAT_MMDDYYYYWITHUNDERLINE</source>
        <translation>MM_DD_YYYY</translation>
    </message>
    <message>
        <source>IDS_DATEFORMAT_YYYYMMDD</source>
        <translation>YYYYMMDD</translation>
    </message>
    <message>
        <source>IDS_DATEFORMAT_YYYYMMDDHHMMSS</source>
        <translation>YYYYMMDDhhmmss</translation>
    </message>
    <message>
        <source>IDS_DATEFORMAT_YYYYMMDDHHMMSSSSS</source>
        <translation>YYYYMMDDhhmmssSSS</translation>
    </message>
    <message>
        <source>IDS_DATEFORMAT_YYYYMMDDHHMMSSSSSWITHDASH</source>
        <translation>YYYY-MM-DD-hh-mm-ss-SSS</translation>
    </message>
    <message>
        <source>IDS_DATEFORMAT_YYYYMMDDHHMMSSSSSWITHMOJI</source>
        <translation>YYYY年MM月DD日hh時mm分ss秒SSS</translation>
    </message>
    <message>
        <source>IDS_DATEFORMAT_YYYYMMDDHHMMSSSSSWITHUNDERLINE</source>
        <translation>YYYY_MM_DD_hh_mm_ss_SSS</translation>
    </message>
    <message>
        <source>IDS_DATEFORMAT_YYYYMMDDHHMMSSWITHDASH</source>
        <translation>YYYY-MM-DD-hh-mm-ss</translation>
    </message>
    <message>
        <source>IDS_DATEFORMAT_YYYYMMDDHHMMSSWITHMOJI</source>
        <translation>YYYY年MM月DD日hh時mm分ss秒</translation>
    </message>
    <message>
        <source>IDS_DATEFORMAT_YYYYMMDDHHMMSSWITHUNDERLINE</source>
        <translation>YYYY_MM_DD_hh_mm_ss</translation>
    </message>
    <message>
        <source>IDS_DATEFORMAT_YYYYMMDDWITHDASH</source>
        <translation>YYYY-MM-DD</translation>
    </message>
    <message>
        <source>IDS_DATEFORMAT_YYYYMMDDWITHMOJI</source>
        <translation>YYYY年MM月DD日</translation>
    </message>
    <message>
        <source>IDS_DATEFORMAT_YYYYMMDDWITHUNDERLINE</source>
        <translation>YYYY_MM_DD</translation>
    </message>
    <message>
        <source>IDS_DELIMITER_MSG_UNSELECTION_SP</source>
        <translation>Select at least one delimiter.</translation>
    </message>
    <message>
        <source>IDS_DEPARTMENT</source>
        <translation>Department</translation>
    </message>
    <message>
        <source>IDS_DESC_FILENAME_AUTOUSEAI</source>
        <translation>The file name is made from the recognised text.</translation>
    </message>
    <message>
        <source>IDS_DESC_INVOICESONLYEN</source>
        <translation>Invoices in English only.</translation>
    </message>
    <message>
        <source>IDS_DESC_LABELCHKENABLESPAPRERP</source>
        <translation>Scan both sides of the paper as one image.</translation>
    </message>
    <message>
        <source>IDS_DESC_LABELCHKENABLESPAPRERPHARRIER</source>
        <translation>Scan both sides of the paper as one image.</translation>
    </message>
    <message>
        <source>IDS_DESC_LABELFIXED_TAMARACK</source>
        <translation>The scan uses the fixed settings.</translation>
    </message>
    <message>
        <source>IDS_DESC_LABELFORAUTO_SWITCHOFF_TAMARACK</source>
        <translation>Automatic scanning is off.</translation>
    </message>
    <message>
        <source>IDS_DESC_LABELFORAUTO_SWITCHON_TAMARACK</source>
        <translation>Automatic scanning is on: a sheet inserted is scanned at once.</translation>
    </message>
    <message>
        <source>IDS_DESC_SHOWDATASYNCPOPVIEW</source>
        <translation>Show the synchronisation status</translation>
    </message>
    <message>
        <source>IDS_DESC_TUTORIL_TAMARACK</source>
        <translation>The new profile “%@” is ready. Choose it here to scan with it.</translation>
    </message>
    <message>
        <source>IDS_DESTINATIONNETWORKFOLDER_SAVE</source>
        <translation>Network folder (%@)</translation>
    </message>
    <message>
        <source>IDS_DESTINATION_FOLDER</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>IDS_DESTINATION_QVCLOUD</source>
        <translation>Quvindra Cloud</translation>
    </message>
    <message>
        <source>IDS_DESTINATION_REGISTERTOHOME</source>
        <translation>Save to Quvindra Zove</translation>
    </message>
    <message>
        <source>IDS_DESTINATION_SERVICE</source>
        <translation>Cloud service</translation>
    </message>
    <message>
        <source>IDS_DESTINATION_SHAREDFOLDER</source>
        <translation>Shared folder</translation>
    </message>
    <message>
        <source>IDS_DEVICEINFO_ACPOWER</source>
        <translation>AC power</translation>
    </message>
    <message>
        <source>IDS_DEVICEINFO_BATTERY</source>
        <translation>Battery</translation>
    </message>
    <message>
        <source>IDS_DEVICEINFO_BATTERYPOWER</source>
        <translation>Battery power</translation>
    </message>
    <message>
        <source>IDS_DEVICEINFO_FIRMWARE</source>
        <translation>Firmware version</translation>
    </message>
    <message>
        <source>IDS_DEVICEINFO_MODEL</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>IDS_DEVICEINFO_POWERCHARGING</source>
        <translation>Charging</translation>
    </message>
    <message>
        <source>IDS_DEVICEINFO_SCANCOUNT</source>
        <translation>Sheets scanned</translation>
    </message>
    <message>
        <source>IDS_DEVICEINFO_SERIAL</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>IDS_DEVICEINFO_TITLE</source>
        <translation>Scanner Information</translation>
    </message>
    <message>
        <source>IDS_DEVICEINFO_TYPE</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>IDS_DEVICEINFO_USBBUSPOWER</source>
        <translation>USB bus power</translation>
    </message>
    <message>
        <source>IDS_DEVICEINFO_VENDOR</source>
        <translation>Maker</translation>
    </message>
    <message>
        <source>IDS_DEVICEINFO_WINDOW_TITLE</source>
        <translation>Scanner Information</translation>
    </message>
    <message>
        <source>IDS_DEVICE_NOT_CONNECT</source>
        <translation>The scanner is not connected.</translation>
    </message>
    <message>
        <source>IDS_DOCMODE_HIGH</source>
        <translation>High</translation>
    </message>
    <message>
        <source>IDS_DOCMODE_LINK_CLICKDESC</source>
        <translation>Click to learn more.</translation>
    </message>
    <message>
        <source>IDS_DOCMODE_LOW</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>IDS_DOCMODE_MIDDLE</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>IDS_DOCMODE_NOMSG</source>
        <translation>Don't show this message again</translation>
    </message>
    <message>
        <source>IDS_DOCMODE_NORMAL</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>IDS_DOCTYPERECEIPTAE</source>
        <translation>Receipts</translation>
    </message>
    <message>
        <source>IDS_DOCTYPERECEIPTAE_SIMPLE</source>
        <translation>Receipt</translation>
    </message>
    <message>
        <source>IDS_DOCTYPE_AUTO</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>IDS_DOCTYPE_AUTO_SIMPLE</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>IDS_DOCTYPE_BUSINESSCARD</source>
        <translation>Business Cards</translation>
    </message>
    <message>
        <source>IDS_DOCTYPE_BUSINESSCARD_SIMPLE</source>
        <translation>Business Card</translation>
    </message>
    <message>
        <source>IDS_DOCTYPE_CHANGE</source>
        <translation>Change Document Type</translation>
    </message>
    <message>
        <source>IDS_DOCTYPE_DOCUMENT</source>
        <translation>Documents</translation>
    </message>
    <message>
        <source>IDS_DOCTYPE_DOCUMENT_SIMPLE</source>
        <translation>Document</translation>
    </message>
    <message>
        <source>IDS_DOCTYPE_PHOTO</source>
        <translation>Photos</translation>
    </message>
    <message>
        <source>IDS_DOCTYPE_PHOTO_SIMPLE</source>
        <translation>Photo</translation>
    </message>
    <message>
        <source>IDS_AI_PROCESS</source>
        <translation>Recognising page %@ of %@. %@</translation>
    </message>
    <message>
        <source>IDS_AI_PROCESS_WAIT</source>
        <translation>Please wait.</translation>
    </message>
    <message>
        <source>IDS_DOIMAGE_TITLE</source>
        <translation>Processing</translation>
    </message>
    <message>
        <source>IDS_DOIMAGE_DES</source>
        <translation>The scanned pages are being processed again.</translation>
    </message>
    <message>
        <source>IDS_BTN_GOON</source>
        <translation>Go on without it</translation>
    </message>
    <message>
        <source>IDS_MSG_AI_FAILD</source>
        <translation>The text recognition failed. The scanned files are handed over without it.</translation>
    </message>
    <message>
        <source>IDS_MSG_AI_NETWORK</source>
        <translation>The text recognition could not reach its service. Check the network connection and retry, or go on without it.</translation>
    </message>
    <message>
        <source>IDS_OFFICE_NOTSUPPORT</source>
        <translation>This application cannot take the scanned files.</translation>
    </message>
    <message>
        <source>IDS_QM_ALL</source>
        <translation>All</translation>
    </message>
    <message>
        <source>IDS_QM_ALLNODATA</source>
        <translation>There are no applications to show. Add some with Settings.</translation>
    </message>
    <message>
        <source>IDS_QM_FAVORITE</source>
        <translation>Favourites</translation>
    </message>
    <message>
        <source>IDS_QM_FAVORITENODATA</source>
        <translation>There are no favourites yet. Mark applications as favourites with Settings.</translation>
    </message>
    <message>
        <source>IDS_QM_HELP</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>IDS_QM_SEARCH</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>IDS_QM_SERVICE_UNAVAILABLE</source>
        <translation>This service is not available in this version of the Quick Menu. Choose another application.</translation>
    </message>
    <message>
        <source>IDS_QM_SETTING</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>IDS_ZEREVERER_TITLE</source>
        <translation>Quick Menu</translation>
    </message>
    <message>
        <source>IDS_DOCTYPE_RECEIPT</source>
        <translation>Receipts</translation>
    </message>
    <message>
        <source>IDS_DOCTYPE_RECEIPT_SIMPLE</source>
        <translation>Receipt</translation>
    </message>
    <message>
        <source>IDS_DOCTYPE_UNCLASSIFIED</source>
        <translation>Unclassified</translation>
    </message>
    <message>
        <source>IDS_DOCTYPE_UNCLASSIFIED_SIMPLE</source>
        <translation>Unclassified</translation>
    </message>
    <message>
        <source>IDS_DOCUMENTUINT_TITLE</source>
        <translation>Document Unit</translation>
    </message>
    <message>
        <source>IDS_DUPLEX_MUKIHOSE_ICCW_90_RL</source>
        <translation>Back side: rotate 90° counterclockwise (side binding)</translation>
    </message>
    <message>
        <source>IDS_DUPLEX_MUKIHOSE_ICCW_90_UD</source>
        <translation>Back side: rotate 90° counterclockwise (top binding)</translation>
    </message>
    <message>
        <source>IDS_DUPLEX_MUKIHOSE_ICW_180_RL</source>
        <translation>Back side: rotate 180° (side binding)</translation>
    </message>
    <message>
        <source>IDS_DUPLEX_MUKIHOSE_ICW_180_UD</source>
        <translation>Back side: rotate 180° (top binding)</translation>
    </message>
    <message>
        <source>IDS_DUPLEX_MUKIHOSE_ICW_90_RL</source>
        <translation>Back side: rotate 90° clockwise (side binding)</translation>
    </message>
    <message>
        <source>IDS_DUPLEX_MUKIHOSE_ICW_90_UD</source>
        <translation>Back side: rotate 90° clockwise (top binding)</translation>
    </message>
    <message>
        <source>IDS_DU_POSITION</source>
        <translation>Binding position:</translation>
    </message>
    <message>
        <source>IDS_DU_POSITION_BOTTOM</source>
        <translation>Bottom</translation>
    </message>
    <message>
        <source>IDS_DU_POSITION_BOTTOM_ROBIN</source>
        <translation>Bottom edge</translation>
    </message>
    <message>
        <source>IDS_DU_POSITION_LEFT</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>IDS_DU_POSITION_LEFT_ROBIN</source>
        <translation>Left edge</translation>
    </message>
    <message>
        <source>IDS_DU_POSITION_RIGHT</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>IDS_DU_POSITION_RIGHT_ROBIN</source>
        <translation>Right edge</translation>
    </message>
    <message>
        <source>IDS_DU_POSITION_TOP</source>
        <translation>Top</translation>
    </message>
    <message>
        <source>IDS_DU_POSITION_TOP_ROBIN</source>
        <translation>Top edge</translation>
    </message>
    <message>
        <source>IDS_DU_ROBIN_DES</source>
        <translation>Choose the edge at which the pages are bound.</translation>
    </message>
    <message>
        <source>IDS_Default_Window_Name</source>
        <translation>Quvindra Zove</translation>
    </message>
    <message>
        <source>IDS_Desc_SwitchAI</source>
        <translation>Use AI recognition for better results.</translation>
    </message>
    <message>
        <source>IDS_Detete_NotFoundFile_Message</source>
        <translation>The file cannot be found. It may have been moved or deleted.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_MSG_TITLE</source>
        <translation>Quvindra Viewer</translation>
    </message>
    <message>
        <source>IDS_MSG_FILE_CHANGED_TITLE</source>
        <translation>The file was changed by another application.</translation>
    </message>
    <message>
        <source>IDS_MSG_FILE_CHANGED</source>
        <translation>Do you want to read the changed file again? Your unsaved changes to it will be lost.</translation>
    </message>
    <message>
        <source>IDS_BUTTON_MSG_OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>IDS_BUTTON_MSG_CANCEL</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>IDS_BUTTON_MSG_YES</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>IDS_BUTTON_MSG_NO</source>
        <translation>No</translation>
    </message>
    <message>
        <source>IDS_BUTTON_MSG_Replace</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>IDS_EDITADDVIEW_RETURNPATH</source>
        <translation>Paper return path:</translation>
    </message>
    <message>
        <source>IDS_EDITADDVIEW_UTURN</source>
        <translation>U-turn</translation>
    </message>
    <message>
        <source>IDS_EDITWND_UNSELECTEDFORNP</source>
        <translation>No network folder is selected.</translation>
    </message>
    <message>
        <source>IDS_EDIT_COVER</source>
        <translation>Edit Cover</translation>
    </message>
    <message>
        <source>IDS_ERRMSG_AUTHERRFORNP</source>
        <translation>The network folder refused the user name or password.</translation>
    </message>
    <message>
        <source>IDS_ERRMSG_AUTHERRFORZQ</source>
        <translation>The shared folder refused the user name or password.</translation>
    </message>
    <message>
        <source>IDS_ERRMSG_CPSP_QuvindraAION</source>
        <translation>This setting cannot be used with AI recognition.</translation>
    </message>
    <message>
        <source>IDS_ERRMSG_CPSP_ServiceChange</source>
        <translation>This setting cannot be used with the selected service.</translation>
    </message>
    <message>
        <source>IDS_ERRMSG_DEVUSEAIWARNING</source>
        <translation>AI recognition needs a network connection.</translation>
    </message>
    <message>
        <source>IDS_ERRMSG_FOLDERPATHACCESSFORNP</source>
        <translation>The network folder cannot be accessed. Check its path and access rights.</translation>
    </message>
    <message>
        <source>IDS_ERRMSG_FOLDERPATHACCESSFORZQ</source>
        <translation>The shared folder cannot be accessed. Check its path and access rights.</translation>
    </message>
    <message>
        <source>IDS_ERRMSG_FOLDERPATHFORNP</source>
        <translation>Enter the path of the network folder.</translation>
    </message>
    <message>
        <source>IDS_ERRMSG_FOLDERPATHFORZQ</source>
        <translation>Enter the path of the shared folder.</translation>
    </message>
    <message>
        <source>IDS_ERRMSG_NETWORKERRFORNP</source>
        <translation>The network folder cannot be reached. Check the network connection.</translation>
    </message>
    <message>
        <source>IDS_ERRMSG_NETWORKERRFORZQ</source>
        <translation>The shared folder cannot be reached. Check the network connection.</translation>
    </message>
    <message>
        <source>IDS_ERRMSG_OFFICEFILEFORMATCHANGE</source>
        <translation>The Office file format cannot be used with these settings; the file format was changed.</translation>
    </message>
    <message>
        <source>IDS_ERRMSG_SAVEERRFORNP</source>
        <translation>The file could not be saved to the network folder.</translation>
    </message>
    <message>
        <source>IDS_ERRMSG_SAVEERRFORZQ</source>
        <translation>The file could not be saved to the shared folder.</translation>
    </message>
    <message>
        <source>IDS_ERRMSG_SAVEFOLDERHOSTERRFORNP</source>
        <translation>The server of the network folder cannot be found.</translation>
    </message>
    <message>
        <source>IDS_ERRMSG_SAVEFOLDERHOSTERRFORZQ</source>
        <translation>The server of the shared folder cannot be found.</translation>
    </message>
    <message>
        <source>IDS_ERRMSG_UNSUPPORTCOLORMODEMIXED</source>
        <translation>This colour mode cannot be used with mixed paper.</translation>
    </message>
    <message>
        <source>IDS_ERRNMSG_EXCELLENTRESOLUTIONS_LONGPAGESIZESCANON</source>
        <translation>Long-page scanning cannot be used at the Excellent resolution; the resolution was changed.</translation>
    </message>
    <message>
        <source>IDS_ERRNMSG_LONGPAGESIZESCANON_EXCELLENTRESOLUTIONS</source>
        <translation>The Excellent resolution cannot be used with long-page scanning; long-page scanning was turned off.</translation>
    </message>
    <message>
        <source>IDS_ERRORMSG_DEVICEADMIT_CANCELORTIMEOUT</source>
        <translation>The scanner was not approved: the request was cancelled or timed out.</translation>
    </message>
    <message>
        <source>IDS_ERRORMSG_DEVICEADMIT_FAILED</source>
        <translation>The scanner could not be approved.</translation>
    </message>
    <message>
        <source>IDS_ERRORMSG_DEVICE_NOPROFILE_ADD</source>
        <translation>No profile can be added for this scanner.</translation>
    </message>
    <message>
        <source>IDS_ERRORMSG_DEVICE_NOPROFILE_NOTSYNC_ADD</source>
        <translation>No profile can be added because the scanner's profiles are not synchronised.</translation>
    </message>
    <message>
        <source>IDS_ERRMSG_SCANWND_AIALERTBTN_CANNOTUSEAI</source>
        <translation>Processing with AI cannot be used with this profile's "%@" setting. Change the setting in the profile.</translation>
    </message>
    <message>
        <source>IDS_ERRORMSG_NETWORKFOLDER_NEEDFIRMUPDATE_ALERT</source>
        <translation>Update the scanner's firmware to save to a network folder.</translation>
    </message>
    <message>
        <source>IDS_ERRORMSG_NETWORKFOLDER_PROFILECANNOTUSE_ALERT</source>
        <translation>This profile cannot save to a network folder.</translation>
    </message>
    <message>
        <source>IDS_ERRORMSG_NPFOLDERPATHACCESS</source>
        <translation>The network folder cannot be accessed.</translation>
    </message>
    <message>
        <source>IDS_ERRORMSG_ZQFOLDERPATHACCESS</source>
        <translation>The shared folder cannot be accessed.</translation>
    </message>
    <message>
        <source>IDS_ERR_AppNotExists_ArchiveBrowser</source>
        <translation>The archive browser is not installed.</translation>
    </message>
    <message>
        <source>IDS_ERR_AppNotExists_CurveMend</source>
        <translation>The page-curve correction tool is not installed.</translation>
    </message>
    <message>
        <source>IDS_ERR_AppNotExists_JpegCollectionEditor</source>
        <translation>The image collection editor is not installed.</translation>
    </message>
    <message>
        <source>IDS_ERR_AppNotExists_QVViewer</source>
        <translation>The viewer is not installed.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_CommonNetwork_196609</source>
        <translation>The cloud service cannot be reached. Check the network connection.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_CommonTimeOut_196610</source>
        <translation>The cloud service did not answer in time. Try again later.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_Common_401</source>
        <translation>Your sign-in has expired. Sign in again.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_Common_66564</source>
        <translation>The cloud service is busy. Try again later.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_Common_66578</source>
        <translation>The cloud service rejected the request.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_DeleteFile</source>
        <translation>The file could not be deleted from the cloud.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_DoctypeChange_Change400</source>
        <translation>The document type could not be changed: the request was invalid.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_DoctypeChange_Change403</source>
        <translation>The document type could not be changed: access was denied.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_DoctypeChange_Change404</source>
        <translation>The document type could not be changed: the data no longer exists.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_DoctypeChange_Change412</source>
        <translation>The document type could not be changed: the data was changed elsewhere.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_DoctypeChange_Change500</source>
        <translation>The document type could not be changed because of a server error.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_DoctypeChange_GetData</source>
        <translation>The data of the document could not be read.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_GetCardMetaInfo_500</source>
        <translation>The business card information could not be read because of a server error.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_GetReceiptMetaInfo_500</source>
        <translation>The receipt information could not be read because of a server error.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_LoadFile</source>
        <translation>The file could not be loaded from the cloud.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_PromptLogin</source>
        <translation>Sign in to use the cloud service.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_ReleaseSave_400</source>
        <translation>The data could not be saved: the request was invalid.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_ReleaseSave_403</source>
        <translation>The data could not be saved: access was denied.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_ReleaseSave_404</source>
        <translation>The data could not be saved: it no longer exists.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_ReleaseSave_412</source>
        <translation>The data could not be saved: it was changed elsewhere.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_ReleaseSave_500</source>
        <translation>The data could not be saved because of a server error.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_RenameFile_400</source>
        <translation>The file could not be renamed: the name is invalid.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_RenameFile_403</source>
        <translation>The file could not be renamed: access was denied.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_RenameFile_404</source>
        <translation>The file could not be renamed: it no longer exists.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_RenameFile_406</source>
        <translation>The file could not be renamed: the name is not accepted.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_RenameFile_409</source>
        <translation>The file could not be renamed: a file with that name already exists.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_RenameFile_410</source>
        <translation>The file could not be renamed: it has been deleted.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_RenameFile_500</source>
        <translation>The file could not be renamed because of a server error.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_RenameFile_510</source>
        <translation>The file could not be renamed: the name is too long.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_SaveFile_GetData</source>
        <translation>The data of the file could not be read.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_SaveFile_SetData</source>
        <translation>The data of the file could not be saved.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_SearchablePDF_400</source>
        <translation>The searchable PDF could not be made: the request was invalid.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_SearchablePDF_403</source>
        <translation>The searchable PDF could not be made: access was denied.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_SearchablePDF_404</source>
        <translation>The searchable PDF could not be made: the file no longer exists.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_SearchablePDF_412</source>
        <translation>The searchable PDF could not be made: the file was changed elsewhere.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_SearchablePDF_500</source>
        <translation>The searchable PDF could not be made because of a server error.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_SetCardMetaInfo_400</source>
        <translation>The business card information could not be saved: the request was invalid.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_SetCardMetaInfo_404</source>
        <translation>The business card information could not be saved: the card no longer exists.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_SetCardMetaInfo_500</source>
        <translation>The business card information could not be saved because of a server error.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_SetReceiptMetaInfo_400</source>
        <translation>The receipt information could not be saved: the request was invalid.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_SetReceiptMetaInfo_404</source>
        <translation>The receipt information could not be saved: the receipt no longer exists.</translation>
    </message>
    <message>
        <source>IDS_ERR_Cloud_SetReceiptMetaInfo_500</source>
        <translation>The receipt information could not be saved because of a server error.</translation>
    </message>
    <message>
        <source>IDS_ERR_FileAccess</source>
        <translation>The file cannot be accessed.</translation>
    </message>
    <message>
        <source>IDS_ERR_FirmUpdate_Plist_NotExist</source>
        <translation>The firmware update information cannot be found.</translation>
    </message>
    <message>
        <source>IDS_ERR_JpegCollection_Edit_FileAccess</source>
        <translation>The image collection cannot be edited because its file cannot be accessed.</translation>
    </message>
    <message>
        <source>IDS_ERR_LaunchApp_ArchiveBrowser</source>
        <translation>The archive browser could not be started.</translation>
    </message>
    <message>
        <source>IDS_ERR_LaunchApp_CurveMend</source>
        <translation>The page-curve correction tool could not be started.</translation>
    </message>
    <message>
        <source>IDS_ERR_LaunchApp_JpegCollectionEditor</source>
        <translation>The image collection editor could not be started.</translation>
    </message>
    <message>
        <source>IDS_ERR_LaunchApp_QVViewer</source>
        <translation>The viewer could not be started.</translation>
    </message>
    <message>
        <source>IDS_ERR_MailAppNotExist</source>
        <translation>No mail application is set up.</translation>
    </message>
    <message>
        <source>IDS_ERR_MapAppNotExist</source>
        <translation>No map application is available.</translation>
    </message>
    <message>
        <source>IDS_ERR_Save_ArchiveBrowserResult</source>
        <translation>The result of the archive browser could not be saved.</translation>
    </message>
    <message>
        <source>IDS_ERR_Save_CurveMendResult</source>
        <translation>The corrected pages could not be saved.</translation>
    </message>
    <message>
        <source>IDS_ERR_Save_JpegCollectionResult</source>
        <translation>The edited image collection could not be saved.</translation>
    </message>
    <message>
        <source>IDS_ERR_Save_MergeResult</source>
        <translation>The merged file could not be saved.</translation>
    </message>
    <message>
        <source>IDS_ERR_UseCondition_UnexpectedError</source>
        <translation>An unexpected error occurred while reading the terms of use.</translation>
    </message>
    <message>
        <source>IDS_ERR_WebBrowserNotExist</source>
        <translation>No web browser is available.</translation>
    </message>
    <message>
        <source>IDS_EXT_APP_SECTION_NAME</source>
        <translation>Other Applications</translation>
    </message>
    <message>
        <source>IDS_E_MAIL</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>IDS_Err_CommandCheckNotMade</source>
        <translation>The command cannot be used now.</translation>
    </message>
    <message>
        <source>IDS_Err_IsShowMsgForPSWPDF</source>
        <translation>Password-protected PDF files cannot be processed.</translation>
    </message>
    <message>
        <source>IDS_Err_PSWPDFForPreview</source>
        <translation>Password-protected PDF files cannot be previewed.</translation>
    </message>
    <message>
        <source>IDS_Error_Cloud_AllServiceIsNone</source>
        <translation>No cloud service is set up.</translation>
    </message>
    <message>
        <source>IDS_Error_Cloud_Error</source>
        <translation>An error occurred with the cloud service.</translation>
    </message>
    <message>
        <source>IDS_Error_Cloud_NoScanHistory</source>
        <translation>There is no scan history.</translation>
    </message>
    <message>
        <source>IDS_Error_Cloud_NotEnableRename</source>
        <translation>This file cannot be renamed.</translation>
    </message>
    <message>
        <source>IDS_Error_Cloud_NotPDF</source>
        <translation>The file is not a PDF file.</translation>
    </message>
    <message>
        <source>IDS_Error_Cloud_NotSurpportSearchPDF</source>
        <translation>The service does not support searchable PDF files.</translation>
    </message>
    <message>
        <source>IDS_Error_Cloud_SettingNotSurpportPDFSearch</source>
        <translation>The settings of the service do not allow searchable PDF files.</translation>
    </message>
    <message>
        <source>IDS_Error_FailedToOpenFile</source>
        <translation>The file could not be opened.</translation>
    </message>
    <message>
        <source>IDS_Error_FilesNotFound</source>
        <translation>The files cannot be found.</translation>
    </message>
    <message>
        <source>IDS_Error_FoldersNotAnswered</source>
        <translation>The library's folders could not be read: the registration service did not answer. Press Retry to ask again.</translation>
    </message>
    <message>
        <source>IDS_Error_Guest_User</source>
        <translation>Quvindra Zove cannot be used by a guest user.</translation>
    </message>
    <message>
        <source>IDS_Error_ImageProcess</source>
        <translation>The image could not be processed.</translation>
    </message>
    <message>
        <source>IDS_Error_InvalidContent</source>
        <translation>The content is not valid.</translation>
    </message>
    <message>
        <source>IDS_Error_InvalidEmail</source>
        <translation>The email address is not valid.</translation>
    </message>
    <message>
        <source>IDS_Error_InvalidFile</source>
        <translation>The file is not valid.</translation>
    </message>
    <message>
        <source>IDS_Error_InvalidFolder</source>
        <translation>The folder is not valid.</translation>
    </message>
    <message>
        <source>IDS_Error_InvalidURL</source>
        <translation>The address is not valid.</translation>
    </message>
    <message>
        <source>IDS_Error_Invalid_DBEnviroment</source>
        <translation>The data of Quvindra Zove was made by a newer version. Update Quvindra Zove.</translation>
    </message>
    <message>
        <source>IDS_Error_WizardAppOpenFailed</source>
        <translation>The setup assistant of Quvindra Zove could not be started. You can use Quvindra Zove without it; to set up a scanner, choose Scan Settings.</translation>
    </message>
    <message>
        <source>IDS_Error_Invalid_Enviroment</source>
        <translation>Quvindra Zove cannot run because one of its programs is missing or has stopped. Reinstall Quvindra Zove.</translation>
    </message>
    <message>
        <source>IDS_Error_LocalFileNotExist</source>
        <translation>The file does not exist on this computer.</translation>
    </message>
    <message>
        <source>IDS_Error_Meta_IsEditMetaSave</source>
        <translation>The information you edited has not been saved. Save it?</translation>
    </message>
    <message>
        <source>IDS_Error_Meta_card_checkimport</source>
        <translation>The business card information could not be imported.</translation>
    </message>
    <message>
        <source>IDS_Error_Meta_receipt_checkimport</source>
        <translation>The receipt information could not be imported.</translation>
    </message>
    <message>
        <source>IDS_Error_OnlineUpdateAppNotFound</source>
        <translation>The update program cannot be found.</translation>
    </message>
    <message>
        <source>IDS_Error_QuickMenuSettingOpenFailed</source>
        <translation>The quick menu settings cannot be opened. Install the suite again and try once more.</translation>
    </message>
    <message>
        <source>IDS_Error_OnlineUpdateAppOpenFailed</source>
        <translation>The update program could not be started.</translation>
    </message>
    <message>
        <source>IDS_Error_OnlineUpdateSettingAppOpenFailed</source>
        <translation>The update settings could not be opened.</translation>
    </message>
    <message>
        <source>IDS_Error_TrashFileCanNotOpen</source>
        <translation>Files in the Trash cannot be opened.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_AccessError_LocalFolder</source>
        <translation>The folder on this computer cannot be accessed.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_AccessError_NetFolder</source>
        <translation>The network folder cannot be accessed.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_AllBlankPage</source>
        <translation>All pages were blank, so nothing was saved.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_BookmarkError</source>
        <translation>The folder's location could not be resolved.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_DBProcess</source>
        <translation>The database could not be updated.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_DazuFolder_Child2Parent</source>
        <translation>A folder cannot be moved into its own parent this way.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_DazuFolder_Exist</source>
        <translation>A folder with that name already exists.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_DazuFolder_Invalid</source>
        <translation>The folder cannot be used.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_DazuFolder_NotFound</source>
        <translation>The folder cannot be found.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_DazuFolder_Parent2Child</source>
        <translation>A folder cannot be moved into one of its own sub-folders.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_ExportExtAppError</source>
        <translation>The file could not be sent to the application.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_FileAccessError</source>
        <translation>The file cannot be accessed.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_FileNotFound</source>
        <translation>The file cannot be found.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_FolderAccessError</source>
        <translation>The folder cannot be accessed.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_FolderNotFound</source>
        <translation>The folder cannot be found.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_HardLinkError</source>
        <translation>The file could not be linked.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_InvalidFileName</source>
        <translation>The file name is not valid.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_InvalidParam</source>
        <translation>The operation was given an invalid value.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_LaunchExtAppError</source>
        <translation>The application could not be started.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_LaunchExtAppNoExist</source>
        <translation>The application is not installed.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_NoHandleObject</source>
        <translation>There is nothing to process.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_OtherError</source>
        <translation>An unexpected error occurred.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_OutOfDisk</source>
        <translation>There is not enough disk space.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_OverMaxFileCount</source>
        <translation>Too many files are selected.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_OverMaxLength</source>
        <translation>The path is too long.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_OverMaxTagCount</source>
        <translation>No more labels can be added.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_OverMaxTotalFileSize</source>
        <translation>The files are too large in total.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_SameFileName</source>
        <translation>A file with that name already exists.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_SameFolderName</source>
        <translation>A folder with that name already exists.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_SameTagExist</source>
        <translation>A label with that name already exists.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_ThumbnailCreateFail</source>
        <translation>The thumbnail could not be made.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_TitleOverLength</source>
        <translation>The title is too long.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_UserFolder_Exist</source>
        <translation>A folder with that name already exists.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_UserFolder_Invalid</source>
        <translation>The folder cannot be used.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_UserFolder_NotFound</source>
        <translation>The folder cannot be found.</translation>
    </message>
    <message>
        <source>IDS_Error_TskErr_UserFolder_OverMaxCount</source>
        <translation>No more folders can be added.</translation>
    </message>
    <message>
        <source>IDS_Error_UserFolderOverMaxNumber</source>
        <translation>No more folders can be added.</translation>
    </message>
    <message>
        <source>IDS_FAX_NUMBER</source>
        <translation>Fax</translation>
    </message>
    <message>
        <source>IDS_FILEFORMAT_OFFICEBTNOPEN</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>IDS_FILEFORMAT_OFFICEFILESETTING</source>
        <translation>Office File Settings</translation>
    </message>
    <message>
        <source>IDS_FILEFORMAT_OFFICEFILESPLIDOFF</source>
        <translation>One file for all pages</translation>
    </message>
    <message>
        <source>IDS_FILEFORMAT_OFFICEFILESPLIDON</source>
        <translation>One file per page</translation>
    </message>
    <message>
        <source>IDS_FILEFORMAT_OFFICEFILESPLIT</source>
        <translation>Split files:</translation>
    </message>
    <message>
        <source>IDS_FILEFORMAT_OFFICEIMAGEQUALITY</source>
        <translation>Image quality:</translation>
    </message>
    <message>
        <source>IDS_FILEFORMAT_OFFICELAGOCR</source>
        <translation>Recognition language:</translation>
    </message>
    <message>
        <source>IDS_FILEFORMAT_OFFICETABLESETTING</source>
        <translation>Table settings:</translation>
    </message>
    <message>
        <source>IDS_FILEFORMAT_OFFICETABLESETTING_DESC</source>
        <translation>Tables are recognised and kept as tables.</translation>
    </message>
    <message>
        <source>IDS_FILEFORMAT_OFFICETEXTSETTING</source>
        <translation>Text settings:</translation>
    </message>
    <message>
        <source>IDS_FILEINDEXDIGITS</source>
        <translation>Digits of the number:</translation>
    </message>
    <message>
        <source>IDS_FILENAMEHEAD_UNTITLED</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>IDS_FORMAT_1PAGE</source>
        <translation>One file per page</translation>
    </message>
    <message>
        <source>IDS_FORMAT_1PIECE</source>
        <translation>One file per piece</translation>
    </message>
    <message>
        <source>IDS_FORMAT_JPEG</source>
        <translation>JPEG</translation>
    </message>
    <message>
        <source>IDS_FORMAT_PDF</source>
        <translation>PDF</translation>
    </message>
    <message>
        <source>IDS_FULL_NAME</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>IDS_FULL_NAME_KANA</source>
        <translation>Name (reading)</translation>
    </message>
    <message>
        <source>IDS_FileIndexDigits0</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>IDS_FileIndexDigits1</source>
        <translation>1 digit</translation>
    </message>
    <message>
        <source>IDS_FileIndexDigits2</source>
        <translation>2 digits</translation>
    </message>
    <message>
        <source>IDS_FileIndexDigits3</source>
        <translation>3 digits</translation>
    </message>
    <message>
        <source>IDS_FileIndexDigits4</source>
        <translation>4 digits</translation>
    </message>
    <message>
        <source>IDS_FileIndexDigits5</source>
        <translation>5 digits</translation>
    </message>
    <message>
        <source>IDS_FileIndexDigits6</source>
        <translation>6 digits</translation>
    </message>
    <message>
        <source>IDS_FileList_Nofiles</source>
        <translation>No files</translation>
    </message>
    <message>
        <source>IDS_FirmUpdate_Main_Message_DeviceInUse</source>
        <translation>The scanner is in use. Try again when the scan is finished.</translation>
    </message>
    <message>
        <source>IDS_FirmUpdate_Main_Message_DeviceNotConnect</source>
        <translation>Connect the scanner to update its firmware.</translation>
    </message>
    <message>
        <source>IDS_Folder_Export_From_Title</source>
        <translation>Export from:</translation>
    </message>
    <message>
        <source>IDS_Folder_Export_To_Title</source>
        <translation>Export to:</translation>
    </message>
    <message>
        <source>IDS_Folder_Import_From_Title</source>
        <translation>Import from:</translation>
    </message>
    <message>
        <source>IDS_Folder_Import_To_Title</source>
        <translation>Import to:</translation>
    </message>
    <message>
        <source>IDS_ICloud_Check_Link_Message</source>
        <translation>How to set up the cloud folder</translation>
    </message>
    <message>
        <source>IDS_IPADDRESS_DES</source>
        <translation>Enter the IP address of the scanner.</translation>
    </message>
    <message>
        <source>IDS_IPADDRESS_DES_CONNECTING</source>
        <translation>Connecting to the scanner…</translation>
    </message>
    <message>
        <source>IDS_IPADDRESS_DES_CONNECTSUCCESS</source>
        <translation>The scanner is connected.</translation>
    </message>
    <message>
        <source>IDS_IPADDRESS_HELPLINK</source>
        <translation>How to find the IP address</translation>
    </message>
    <message>
        <source>IDS_IPADDRESS_WINDOWTITLE</source>
        <translation>Connect by IP Address</translation>
    </message>
    <message>
        <source>IDS_IP_HELP</source>
        <translation>Help on IP addresses</translation>
    </message>
    <message>
        <source>IDS_IndexData_NoName_Title</source>
        <translation>No name</translation>
    </message>
    <message>
        <source>IDS_IndexView_SectionTitle_Other</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>IDS_InquiryWnd_NeedLog</source>
        <translation>Attach the support data</translation>
    </message>
    <message>
        <source>IDS_InquiryWnd_NeedLog_Tooltip</source>
        <translation>The support data helps us find the cause of the problem.</translation>
    </message>
    <message>
        <source>IDS_InquiryWnd_NeedLog_explainDetial</source>
        <translation>The support data contains the program's logs and settings; it contains no scanned images.</translation>
    </message>
    <message>
        <source>IDS_InquiryWnd_Regional_Info</source>
        <translation>Region:</translation>
    </message>
    <message>
        <source>IDS_InquiryWnd_cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>IDS_InquiryWnd_category</source>
        <translation>Category:</translation>
    </message>
    <message>
        <source>IDS_InquiryWnd_classification</source>
        <translation>Type of inquiry:</translation>
    </message>
    <message>
        <source>IDS_InquiryWnd_explain</source>
        <translation>Describe the problem:</translation>
    </message>
    <message>
        <source>IDS_InquiryWnd_explainDetial</source>
        <translation>Tell us what you did and what happened.</translation>
    </message>
    <message>
        <source>IDS_InquiryWnd_inquiries</source>
        <translation>Inquiries</translation>
    </message>
    <message>
        <source>IDS_InquiryWnd_model</source>
        <translation>Scanner model:</translation>
    </message>
    <message>
        <source>IDS_InquiryWnd_troubleDetail</source>
        <translation>Problem details:</translation>
    </message>
    <message>
        <source>IDS_JOB_TITLE</source>
        <translation>Job Title</translation>
    </message>
    <message>
        <source>IDS_LABEL_FirmUpdate_Main</source>
        <translation>Firmware Update</translation>
    </message>
    <message>
        <source>IDS_LABEL_FirmUpdate_MainBtn_Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>IDS_LABEL_FirmUpdate_MainBtn_Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>IDS_LABEL_FirmUpdate_Main_BoldMessage</source>
        <translation>Do not disconnect the scanner during the update.</translation>
    </message>
    <message>
        <source>IDS_LABEL_FirmUpdate_Main_Check</source>
        <translation>Checking for updates…</translation>
    </message>
    <message>
        <source>IDS_LABEL_FirmUpdate_Main_Detial</source>
        <translation>The update takes a few minutes.</translation>
    </message>
    <message>
        <source>IDS_LABEL_FirmUpdate_Main_Message</source>
        <translation>A new firmware version is available for the scanner.</translation>
    </message>
    <message>
        <source>IDS_LABEL_FirmUpdate_Main_Title</source>
        <translation>Firmware Update</translation>
    </message>
    <message>
        <source>IDS_LABEL_IMAGESETTING</source>
        <translation>Image settings</translation>
    </message>
    <message>
        <source>IDS_LAUNCHMODE</source>
        <translation>Start-up mode:</translation>
    </message>
    <message>
        <source>IDS_LAUNCHMODE_CLICK</source>
        <translation>Quick start</translation>
    </message>
    <message>
        <source>IDS_LAUNCHMODE_CLICK_DES</source>
        <translation>Scan with one press of the scan button.</translation>
    </message>
    <message>
        <source>IDS_LAUNCHMODE_NORMAL</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>IDS_LAUNCHMODE_NORMAL_DES</source>
        <translation>Choose a profile before each scan.</translation>
    </message>
    <message>
        <source>IDS_MEMO</source>
        <translation>Memo</translation>
    </message>
    <message>
        <source>IDS_MENU_DATASYNC_NOTSENDED_TITLE</source>
        <translation>Not Sent</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_SHOWARABICAGAIN</source>
        <translation>Don't show this message again</translation>
    </message>
    <message>
        <source>IDS_MOBILE_NUMBER</source>
        <translation>Mobile</translation>
    </message>
    <message>
        <source>IDS_MSG_ACCOUNTCHECK_PLISTERROR</source>
        <translation>The cloud account settings could not be read.</translation>
    </message>
    <message>
        <source>IDS_MSG_ACCOUNTPWDWND_DESCRIPTION</source>
        <translation>Enter the user name and password of the account.</translation>
    </message>
    <message>
        <source>IDS_MSG_ACCOUNT_GETERR</source>
        <translation>The account information could not be read.</translation>
    </message>
    <message>
        <source>IDS_MSG_ACCOUNT_LOCK</source>
        <translation>The account is locked. Try again later.</translation>
    </message>
    <message>
        <source>IDS_MSG_ACCOUNT_SAVE</source>
        <translation>The account information has been saved.</translation>
    </message>
    <message>
        <source>IDS_MSG_ACROBATREADERAPPNOTINSTALL</source>
        <translation>No PDF reader is installed.</translation>
    </message>
    <message>
        <source>IDS_MSG_ADDAPP_LOCATION_NOTCHOOSE</source>
        <translation>Choose the location of the application.</translation>
    </message>
    <message>
        <source>IDS_MSG_ADDAPP_NAME</source>
        <translation>Enter the name of the application.</translation>
    </message>
    <message>
        <source>IDS_MSG_ADDAPP_SUPPORTFORMAT</source>
        <translation>Choose at least one file format.</translation>
    </message>
    <message>
        <source>IDS_MSG_AGREE</source>
        <translation>Agree</translation>
    </message>
    <message>
        <source>IDS_MSG_AIING</source>
        <translation>Recognising with AI…</translation>
    </message>
    <message>
        <source>IDS_MSG_ALERT_CANCEL</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>IDS_MSG_ALREADY_DELETED</source>
        <translation>It has already been deleted.</translation>
    </message>
    <message>
        <source>IDS_MSG_ALREADY_EXISTED_SP</source>
        <translation>That name is already in use.</translation>
    </message>
    <message>
        <source>IDS_MSG_APP_CHANGE_WITH_PROFILE</source>
        <translation>Profiles that use this application are changed too. Continue?</translation>
    </message>
    <message>
        <source>IDS_MSG_APP_DEL</source>
        <translation>Remove the application from the list?</translation>
    </message>
    <message>
        <source>IDS_MSG_APP_DEL_WITH_PROFILE</source>
        <translation>Profiles use this application. Remove it anyway?</translation>
    </message>
    <message>
        <source>IDS_MSG_ASSY_RESET</source>
        <translation>Reset the count of the pad assembly?</translation>
    </message>
    <message>
        <source>IDS_MSG_BASEANDLANGUAGEPAKAGECHECKFAILED</source>
        <translation>The recognition data and the language data could not be checked.</translation>
    </message>
    <message>
        <source>IDS_MSG_BASEPAKAGECHECKFAILED</source>
        <translation>The recognition data could not be checked.</translation>
    </message>
    <message>
        <source>IDS_MSG_BLEED_THROUGH_MSG</source>
        <translation>Reduce show-through from the back of thin paper.</translation>
    </message>
    <message>
        <source>IDS_MSG_BTNMAILSETTING</source>
        <translation>Mail Settings</translation>
    </message>
    <message>
        <source>IDS_MSG_CANADA</source>
        <translation>Canada</translation>
    </message>
    <message>
        <source>IDS_MSG_CANCEL</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>IDS_MSG_CANT_CHANGE_PROFILETYPE</source>
        <translation>The profile type cannot be changed.</translation>
    </message>
    <message>
        <source>IDS_MSG_CERTIFICATE_FAILED</source>
        <translation>The certificate could not be installed.</translation>
    </message>
    <message>
        <source>IDS_MSG_CERTIFICATE_FILE</source>
        <translation>Certificate file</translation>
    </message>
    <message>
        <source>IDS_MSG_CERTIFICATE_FILE_CHOOSE</source>
        <translation>Choose a certificate file.</translation>
    </message>
    <message>
        <source>IDS_MSG_CERTIFICATE_FILE_NOT_EXIST</source>
        <translation>The certificate file does not exist.</translation>
    </message>
    <message>
        <source>IDS_MSG_CERTIFICATE_FILE_OVERSIZE</source>
        <translation>The certificate file is too large.</translation>
    </message>
    <message>
        <source>IDS_MSG_CERTIFICATE_PASSWORD</source>
        <translation>Enter the password of the certificate.</translation>
    </message>
    <message>
        <source>IDS_MSG_CERTIFICATE_SCANNER_NOT_FOUND</source>
        <translation>The scanner cannot be found.</translation>
    </message>
    <message>
        <source>IDS_MSG_CERTIFICATE_SUCCESS</source>
        <translation>The certificate has been installed.</translation>
    </message>
    <message>
        <source>IDS_MSG_CHANGE_SERVICE</source>
        <translation>Change the service?</translation>
    </message>
    <message>
        <source>IDS_MSG_CHANGING</source>
        <translation>Changing…</translation>
    </message>
    <message>
        <source>IDS_MSG_CHANGING_BTNOK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>IDS_MSG_CHANGING_BTN_MOVE</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>IDS_MSG_CHANGING_BTN_NOMOVE</source>
        <translation>Don't Move</translation>
    </message>
    <message>
        <source>IDS_MSG_CHANGING_ERROR</source>
        <translation>The change could not be made.</translation>
    </message>
    <message>
        <source>IDS_MSG_CHANGING_NOTMOVE_ERROR</source>
        <translation>The data could not be moved.</translation>
    </message>
    <message>
        <source>IDS_MSG_CHANGING_NOTMOVE_NOACCESS_ERROR</source>
        <translation>The data could not be moved because the folder cannot be accessed.</translation>
    </message>
    <message>
        <source>IDS_MSG_CLEAR</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>IDS_MSG_CLICKSCAN_FROM_SCANVIEW</source>
        <translation>Press the scan button to scan with this profile.</translation>
    </message>
    <message>
        <source>IDS_MSG_CLICKSCAN_FROM_SCANVIEW_HARRIER</source>
        <translation>Open the feed guide to scan with this profile.</translation>
    </message>
    <message>
        <source>IDS_MSG_CLOUDAPPNOTINSTALL</source>
        <translation>The cloud application is not installed.</translation>
    </message>
    <message>
        <source>IDS_MSG_CLOUDAPPSYNCFOLDEREMPTY</source>
        <translation>The cloud application has no synchronised folder.</translation>
    </message>
    <message>
        <source>IDS_MSG_CLOUDINFOPLIST_ERROR</source>
        <translation>The cloud settings could not be read.</translation>
    </message>
    <message>
        <source>IDS_MSG_CLOUDSETTING_ACCOUNTINFO_REQUIRED</source>
        <translation>Enter your account information.</translation>
    </message>
    <message>
        <source>IDS_MSG_CLOUD_COMMUNICATION_FAILED</source>
        <translation>Communication with the cloud service failed.</translation>
    </message>
    <message>
        <source>IDS_MSG_CLOUD_SAVEFAIL</source>
        <translation>The file could not be saved to the cloud.</translation>
    </message>
    <message>
        <source>IDS_MSG_CONFIGREADERR</source>
        <translation>The settings could not be read.</translation>
    </message>
    <message>
        <source>IDS_MSG_CONFIGSAVEERR</source>
        <translation>The settings could not be saved.</translation>
    </message>
    <message>
        <source>IDS_MSG_CONNECTDEVICEERR</source>
        <translation>The scanner could not be connected.</translation>
    </message>
    <message>
        <source>IDS_MSG_CONTINUE</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>IDS_MSG_CUSTOM_EMPTY</source>
        <translation>Enter a value.</translation>
    </message>
    <message>
        <source>IDS_MSG_CUSTOM_SIZE</source>
        <translation>Custom size</translation>
    </message>
    <message>
        <source>IDS_MSG_ConfirmDeleteMerged</source>
        <translation>The original files are deleted after merging. Continue?</translation>
    </message>
    <message>
        <source>IDS_MSG_ConfirmReplaceMerged</source>
        <translation>The original files are replaced by the merged file. Continue?</translation>
    </message>
    <message>
        <source>IDS_MSG_ConfirmWithCutPaper</source>
        <translation>The cut pages are saved as separate files. Continue?</translation>
    </message>
    <message>
        <source>IDS_MSG_ConfirmWithWorkData</source>
        <translation>The work data is discarded. Continue?</translation>
    </message>
    <message>
        <source>IDS_MSG_DELETE</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>IDS_MSG_DELETEMSG</source>
        <translation>Delete the selected items?</translation>
    </message>
    <message>
        <source>IDS_MSG_DESTINATIONFORFREEE_EMPTY</source>
        <translation>Choose a destination for the accounting service.</translation>
    </message>
    <message>
        <source>IDS_MSG_DESTINATIONFORFREEE_EMPTY_AUTO</source>
        <translation>Choose a destination; it is chosen automatically otherwise.</translation>
    </message>
    <message>
        <source>IDS_MSG_DESTINATION_CHANGE</source>
        <translation>Change the destination?</translation>
    </message>
    <message>
        <source>IDS_MSG_DESTINATION_EMPTY</source>
        <translation>Choose a destination.</translation>
    </message>
    <message>
        <source>IDS_MSG_DESTROY</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>IDS_MSG_DEVICECONNECTUSBERR</source>
        <translation>Connect the scanner with a USB cable.</translation>
    </message>
    <message>
        <source>IDS_MSG_DEVICEDISCONNECT</source>
        <translation>The scanner has been disconnected.</translation>
    </message>
    <message>
        <source>IDS_MSG_DEVICEINUSESYNCERRFORADD</source>
        <translation>The scanner is in use, so the profile cannot be added now.</translation>
    </message>
    <message>
        <source>IDS_MSG_DEVICEINUSESYNCERRFOREDIT</source>
        <translation>The scanner is in use, so the profile cannot be changed now.</translation>
    </message>
    <message>
        <source>IDS_MSG_DEVICEINUSESYNCERRFOREDIT2</source>
        <translation>The scanner is in use. The change is sent to it when it is free.</translation>
    </message>
    <message>
        <source>IDS_MSG_DEVICEISSCANNINGERR</source>
        <translation>The scanner is scanning. Try again when the scan is finished.</translation>
    </message>
    <message>
        <source>IDS_MSG_DEVICEOCCUPIEDERR</source>
        <translation>The scanner is being used by another computer.</translation>
    </message>
    <message>
        <source>IDS_MSG_DEVICEWIFIMODEDRFORADDEDITWND</source>
        <translation>The scanner is in Wi-Fi direct mode. Connect it to the network to use this setting.</translation>
    </message>
    <message>
        <source>IDS_MSG_DISCONNECTDEVICEERR</source>
        <translation>The scanner could not be disconnected.</translation>
    </message>
    <message>
        <source>IDS_MSG_DISCONNECT_BRACKEN</source>
        <translation>Disconnect the scanner?</translation>
    </message>
    <message>
        <source>IDS_MSG_DISCONNECT_DEVICE</source>
        <translation>Disconnect the scanner?</translation>
    </message>
    <message>
        <source>IDS_MSG_DONOT_SET</source>
        <translation>Don't Set</translation>
    </message>
    <message>
        <source>IDS_MSG_EDITADD_WINDOW_SINGLEMODE_PROFILE_COUNT</source>
        <translation>In single mode only one profile can be used.</translation>
    </message>
    <message>
        <source>IDS_LoadingWC_DES1</source>
        <translation>Communicating with the cloud service.</translation>
    </message>
    <message>
        <source>IDS_LoadingWC_DES2</source>
        <translation>Click Quit to stop waiting.</translation>
    </message>
    <message>
        <source>IDS_MSG_END</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>IDS_MSG_ENGLISHPAKAGENOTEXIST</source>
        <translation>The English recognition data is not installed.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERROR_ResultFileNameContainInvalidChar_TITLE</source>
        <translation>The name contains a character that cannot be used.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERROR_ResultFileNameNotCorrect_TITLE</source>
        <translation>The name is not correct.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERROR_ResultFileNameTooLong_TITLE</source>
        <translation>The name is too long.</translation>
    </message>
    <message>
        <source>IDS_MSG_REQUEST_OverwriteFile_TITLE</source>
        <translation>“%1” already exists. Do you want to replace it?</translation>
    </message>
    <message>
        <source>IDS_MSG_ERROR_COMMON</source>
        <translation>An error occurred (%1).</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_DAZU_VERSION_LOW</source>
        <translation>Quvindra Zove is out of date. Update it to use this scanner.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_PROFILE_ICON_NOT_SUPPORT</source>
        <translation>This icon cannot be used for the profile.</translation>
    </message>
    <message>
        <source>IDS_MSG_ESCANMSG</source>
        <translation>Scanning…</translation>
    </message>
    <message>
        <source>IDS_MSG_ESCANMSG_FOR_CLOUD</source>
        <translation>Scanning to the cloud…</translation>
    </message>
    <message>
        <source>IDS_MSG_EXPORTPROFILE_IOERROR</source>
        <translation>The profiles could not be written to the file.</translation>
    </message>
    <message>
        <source>IDS_MSG_EXPOSITORYTEXT_INFO</source>
        <translation>Click the scan button to start.</translation>
    </message>
    <message>
        <source>IDS_MSG_FIRMUPDATE</source>
        <translation>Update the firmware of the scanner?</translation>
    </message>
    <message>
        <source>IDS_MSG_FIRMUPDATE_IMPORTFORNP</source>
        <translation>Update the scanner's firmware to import profiles that save to a network folder.</translation>
    </message>
    <message>
        <source>IDS_MSG_FIRMUPDATE_IMPORTFORZQ</source>
        <translation>Update the scanner's firmware to import profiles that save to a shared folder.</translation>
    </message>
    <message>
        <source>IDS_MSG_FIRMWAREVERSION_MAILCHECK</source>
        <translation>Update the scanner's firmware to send scans by email.</translation>
    </message>
    <message>
        <source>IDS_MSG_FOLDER_ASSIGN</source>
        <translation>Choose a folder.</translation>
    </message>
    <message>
        <source>IDS_MSG_FOLDER_INVALID</source>
        <translation>The folder cannot be used.</translation>
    </message>
    <message>
        <source>IDS_MSG_FOLDER_NOTEXIST</source>
        <translation>The folder does not exist.</translation>
    </message>
    <message>
        <source>IDS_MSG_FOLDER_SAME</source>
        <translation>The folder is already in use.</translation>
    </message>
    <message>
        <source>IDS_MSG_FOLDER_WRITEEABLE</source>
        <translation>The folder cannot be written to.</translation>
    </message>
    <message>
        <source>IDS_MSG_FORCOLORMODECHANGE</source>
        <translation>The colour mode was changed to suit the other settings.</translation>
    </message>
    <message>
        <source>IDS_MSG_FORFILEFORMATCHANGE</source>
        <translation>The file format was changed to suit the other settings.</translation>
    </message>
    <message>
        <source>IDS_MSG_GET_NONE</source>
        <translation>No data was found.</translation>
    </message>
    <message>
        <source>IDS_MSG_GET_NONE_SIGNIN</source>
        <translation>No data was found. Sign in to see your data.</translation>
    </message>
    <message>
        <source>IDS_MSG_GET_NotSupport</source>
        <translation>This is not supported.</translation>
    </message>
    <message>
        <source>IDS_MSG_GUIDE_AGREE_QVCLOUD</source>
        <translation>Accept the terms of use of Quvindra Cloud to continue.</translation>
    </message>
    <message>
        <source>IDS_MSG_GUIDE_PROFILE_SETTING</source>
        <translation>Set up a profile to continue.</translation>
    </message>
    <message>
        <source>IDS_MSG_GUIDE_WIFI_SETTING</source>
        <translation>Set up the Wi-Fi connection of the scanner to continue.</translation>
    </message>
    <message>
        <source>IDS_MSG_HELP</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>IDS_MSG_HIGH_QUALITY</source>
        <translation>Scanning at high quality takes longer.</translation>
    </message>
    <message>
        <source>IDS_MSG_ICONSELECT_OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>IDS_MSG_IMPORTPROFILE_IOERROR</source>
        <translation>The profiles could not be read from the file.</translation>
    </message>
    <message>
        <source>IDS_MSG_INADEQUATE_INPUT</source>
        <translation>Some required items are not filled in.</translation>
    </message>
    <message>
        <source>IDS_MSG_INAPPROPRIATEPAPERLAGOCR</source>
        <translation>The recognition language does not suit the paper.</translation>
    </message>
    <message>
        <source>IDS_MSG_INNER</source>
        <translation>An internal error occurred.</translation>
    </message>
    <message>
        <source>IDS_MSG_INNERERROR</source>
        <translation>An internal error occurred. Restart Quvindra Zove and try again.</translation>
    </message>
    <message>
        <source>IDS_MSG_INVALIDAPP_DESTINATIONTYPE</source>
        <translation>This application cannot be used with the selected destination.</translation>
    </message>
    <message>
        <source>IDS_MSG_INVALIDAPP_EXIST</source>
        <translation>The application is already in the list.</translation>
    </message>
    <message>
        <source>IDS_MSG_INVALIDAPP_UNSUPPORT_DOCTYPE</source>
        <translation>The application does not support this document type.</translation>
    </message>
    <message>
        <source>IDS_MSG_INVALIDAPP_UNSUPPORT_FILEFORMAT</source>
        <translation>The application does not support this file format.</translation>
    </message>
    <message>
        <source>IDS_MSG_INVALIDDIGITSFILENAMEHEAD</source>
        <translation>The file name is too long for the number of digits chosen.</translation>
    </message>
    <message>
        <source>IDS_MSG_INVALIDFILENAMEHEAD</source>
        <translation>The file name cannot be used.</translation>
    </message>
    <message>
        <source>IDS_MSG_INVALIDFILENAMINGMETHODANDPDFSEARCHABLE</source>
        <translation>This naming method needs searchable PDF files.</translation>
    </message>
    <message>
        <source>IDS_MSG_INVALIDFILENAMINGMETHODFORPAPERLAGOCRCHANGE</source>
        <translation>The naming method was changed to suit the recognition language.</translation>
    </message>
    <message>
        <source>IDS_MSG_INVALIDLIMITCHARFORNP</source>
        <translation>The path of the network folder contains characters that cannot be used.</translation>
    </message>
    <message>
        <source>IDS_MSG_INVALIDLIMITCHARFORZQ</source>
        <translation>The path of the shared folder contains characters that cannot be used.</translation>
    </message>
    <message>
        <source>IDS_MSG_INVALIDLIMITCHARSERVERHOSTANDFOLDERPATH</source>
        <translation>The server name or folder path contains characters that cannot be used.</translation>
    </message>
    <message>
        <source>IDS_MSG_INVALIDLIMITCHARUSRENAMEANDDOMAIN</source>
        <translation>The user name or domain contains characters that cannot be used.</translation>
    </message>
    <message>
        <source>IDS_MSG_INVALIDPAPERLAGOCRFORFILENAMINGMETHODCHANGE</source>
        <translation>The recognition language was changed to suit the naming method.</translation>
    </message>
    <message>
        <source>IDS_MSG_INVALIDPAPERLAGOCRFORPDFSEARCHABLE</source>
        <translation>The recognition language was changed to suit searchable PDF files.</translation>
    </message>
    <message>
        <source>IDS_MSG_INVALIDPDFSEARCHABLEFORPAPERLAGOCR</source>
        <translation>Searchable PDF files cannot be made in this recognition language.</translation>
    </message>
    <message>
        <source>IDS_MSG_INVALID_BACKUPFILE</source>
        <translation>The backup file is not valid.</translation>
    </message>
    <message>
        <source>IDS_MSG_INVALID_CLOUD_PROFILE_COUNT</source>
        <translation>No more cloud profiles can be added.</translation>
    </message>
    <message>
        <source>IDS_MSG_INVALID_CLOUD_PROFILE_COUNT_HARRIER</source>
        <translation>The scanner holds %1 more cloud profiles than it can keep. Delete profiles to connect it.</translation>
    </message>
    <message>
        <source>IDS_MSG_INVALID_CUSTOMINSTALLINFO</source>
        <translation>The cloud information cannot be read. Reinstall Quvindra Zove.</translation>
    </message>
    <message>
        <source>IDS_MSG_INVALID_DEVICECOUNT</source>
        <translation>No more scanners can be added.</translation>
    </message>
    <message>
        <source>IDS_MSG_INVALID_EMPTY</source>
        <translation>This item cannot be left empty.</translation>
    </message>
    <message>
        <source>IDS_MSG_INVALID_ESCANMODE</source>
        <translation>This scan mode cannot be used.</translation>
    </message>
    <message>
        <source>IDS_MSG_INVALID_FOLDERACCESS</source>
        <translation>The folder cannot be accessed.</translation>
    </message>
    <message>
        <source>IDS_MSG_INVALID_LIMITCHAR</source>
        <translation>The text contains characters that cannot be used.</translation>
    </message>
    <message>
        <source>IDS_MSG_INVALID_PATHLENGTH</source>
        <translation>The path is too long.</translation>
    </message>
    <message>
        <source>IDS_MSG_INVALID_PROFILECOUNT</source>
        <translation>No more profiles can be added.</translation>
    </message>
    <message>
        <source>IDS_MSG_IP_ERROR_1</source>
        <translation>No scanner could be connected at this IP address. Check the address, and that the scanner is on and connected to the network.</translation>
    </message>
    <message>
        <source>IDS_MSG_IP_ERROR_2</source>
        <translation>Enter the IP address in the form 192.168.0.1.</translation>
    </message>
    <message>
        <source>IDS_MSG_IP_OUTOFRANGE</source>
        <translation>The IP address is out of range.</translation>
    </message>
    <message>
        <source>IDS_MSG_LABEL_UNIT</source>
        <translation>Unit:</translation>
    </message>
    <message>
        <source>IDS_MSG_LANGUAGEPAKAGECHECKFAILED</source>
        <translation>The language data could not be checked.</translation>
    </message>
    <message>
        <source>IDS_MSG_MAILADDRESSCHECK</source>
        <translation>Check the email address.</translation>
    </message>
    <message>
        <source>IDS_MSG_MAILPATH_EMPTY</source>
        <translation>Enter an email address.</translation>
    </message>
    <message>
        <source>IDS_MSG_MANAGERERROR_TAMARACK_PROFILECOUNTOVER</source>
        <translation>The scanner holds too many profiles to be managed here.</translation>
    </message>
    <message>
        <source>IDS_MSG_MANAGER_NOTRUN</source>
        <translation>The scanner manager is not running.</translation>
    </message>
    <message>
        <source>IDS_MSG_MANAGER_NotSupport</source>
        <translation>The scanner manager does not support this.</translation>
    </message>
    <message>
        <source>IDS_MSG_MFA_INVALID</source>
        <translation>The verification code is not valid.</translation>
    </message>
    <message>
        <source>IDS_MSG_MFA_LOCK</source>
        <translation>Too many wrong codes were entered. Try again later.</translation>
    </message>
    <message>
        <source>IDS_MSG_MFA_OFF</source>
        <translation>Two-step verification is off.</translation>
    </message>
    <message>
        <source>IDS_MSG_MOVEDATAINFO</source>
        <translation>The data is moved to the new folder.</translation>
    </message>
    <message>
        <source>IDS_MSG_MOVEDATAINFO_NOACCESS</source>
        <translation>The data cannot be moved because the new folder cannot be accessed.</translation>
    </message>
    <message>
        <source>IDS_MSG_MOVEDATAINFO_SUBFOLDER</source>
        <translation>The data cannot be moved into a folder inside the current one.</translation>
    </message>
    <message>
        <source>IDS_MSG_MOVEDATA_SUBFOLDER</source>
        <translation>Choose a folder that is not inside the current folder.</translation>
    </message>
    <message>
        <source>IDS_MSG_Manager_Change</source>
        <translation>The scanner manager has changed.</translation>
    </message>
    <message>
        <source>IDS_MSG_Manager_NotConnect</source>
        <translation>The scanner manager is not connected.</translation>
    </message>
    <message>
        <source>IDS_MSG_MultiTax</source>
        <translation>This receipt has more than one tax rate.</translation>
    </message>
    <message>
        <source>IDS_MSG_NAME_EMPTY</source>
        <translation>Enter a name.</translation>
    </message>
    <message>
        <source>IDS_MSG_NETWORKPROFILE_ICON_NOT_SUPPORT</source>
        <translation>This icon cannot be used for a network profile.</translation>
    </message>
    <message>
        <source>IDS_MSG_NO</source>
        <translation>No</translation>
    </message>
    <message>
        <source>IDS_MSG_NOCONNECT</source>
        <translation>Don't Connect</translation>
    </message>
    <message>
        <source>IDS_MSG_NODEVICEERR</source>
        <translation>No scanner is connected.</translation>
    </message>
    <message>
        <source>IDS_MSG_NONE_ACCOUNTINFO</source>
        <translation>No account information has been entered.</translation>
    </message>
    <message>
        <source>IDS_MSG_NORMALSCANMSG_FOR_CLOUD</source>
        <translation>The scanned data is sent to the cloud.</translation>
    </message>
    <message>
        <source>IDS_MSG_NOSAVE</source>
        <translation>Don't Save</translation>
    </message>
    <message>
        <source>IDS_MSG_NOTREGISTER</source>
        <translation>The scanner is not registered.</translation>
    </message>
    <message>
        <source>IDS_MSG_NOTREGISTER_FROMMANAGER</source>
        <translation>The scanner is not registered with the scanner manager.</translation>
    </message>
    <message>
        <source>IDS_MSG_NOT_AGREEMENT</source>
        <translation>You have not accepted the terms of use.</translation>
    </message>
    <message>
        <source>IDS_MSG_NOT_AGREE_QVCLOUD_PROFILEWND</source>
        <translation>Accept the terms of use of Quvindra Cloud to use this profile.</translation>
    </message>
    <message>
        <source>IDS_MSG_NOT_ACTIVATE_PROFILEWND</source>
        <translation>Sign in to Quvindra Cloud to use this profile.</translation>
    </message>
    <message>
        <source>IDS_MSG_NOT_FIRMUPDATE</source>
        <translation>The firmware is up to date.</translation>
    </message>
    <message>
        <source>IDS_MSG_NOT_PROFILE_SETTING</source>
        <translation>No profile is set up.</translation>
    </message>
    <message>
        <source>IDS_MSG_NOT_PROXY_SETTING</source>
        <translation>Set up the proxy server to continue.</translation>
    </message>
    <message>
        <source>IDS_MSG_NOT_PROXY_SETTING_BRACKEN</source>
        <translation>Set up the scanner's proxy server to continue.</translation>
    </message>
    <message>
        <source>IDS_MSG_NOT_WIFI_SETTING</source>
        <translation>The Wi-Fi connection is not set up.</translation>
    </message>
    <message>
        <source>IDS_MSG_NOT_WIFI_SETTING_BRACKEN</source>
        <translation>The scanner's Wi-Fi connection is not set up.</translation>
    </message>
    <message>
        <source>IDS_MSG_NP_CLICKSCAN_FROM_SCANVIEW</source>
        <translation>Press the scan button to scan to the network folder.</translation>
    </message>
    <message>
        <source>IDS_MSG_NP_CLICKSCAN_FROM_SCANVIEW_HARRIER</source>
        <translation>Open the feed guide to scan to the network folder.</translation>
    </message>
    <message>
        <source>IDS_MSG_NP_CLICKSCAN_FROM_SCANVIEW_TOOLTIP</source>
        <translation>Scans with this profile are saved to the network folder.</translation>
    </message>
    <message>
        <source>IDS_MSG_OCR_ADDOTHERINFO</source>
        <translation>Add other languages in the recognition settings.</translation>
    </message>
    <message>
        <source>IDS_MSG_PAGESIZE_CHANGE</source>
        <translation>The paper size was changed to suit the other settings.</translation>
    </message>
    <message>
        <source>IDS_MSG_PASSWORDISNOTSAME</source>
        <translation>The passwords do not match.</translation>
    </message>
    <message>
        <source>IDS_MSG_PASSWORDISNULL</source>
        <translation>Enter a password.</translation>
    </message>
    <message>
        <source>IDS_MSG_PORT</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>IDS_MSG_PREDEFINEAPPNOTINSTALL</source>
        <translation>The application is not installed.</translation>
    </message>
    <message>
        <source>IDS_MSG_PROFILESYNC</source>
        <translation>Synchronising profiles with the scanner…</translation>
    </message>
    <message>
        <source>IDS_MSG_PROFILE_APP_NOT_EXIST</source>
        <translation>The application of this profile is not installed.</translation>
    </message>
    <message>
        <source>IDS_MSG_PROFILE_CHANGED</source>
        <translation>The profile has been changed. Save the changes?</translation>
    </message>
    <message>
        <source>IDS_MSG_QCLOUDPROFILE_SERVICE_RESET</source>
        <translation>The service of the cloud profile has been reset.</translation>
    </message>
    <message>
        <source>IDS_MSG_QCLOUD_INNERERR</source>
        <translation>An error occurred in Quvindra Cloud.</translation>
    </message>
    <message>
        <source>IDS_MSG_QCLOUD_INNERERR_OTHER</source>
        <translation>An error occurred in Quvindra Cloud. Try again later.</translation>
    </message>
    <message>
        <source>IDS_MSG_REGISTER_FAIL_FROMMANAGER</source>
        <translation>The scanner could not be registered with the scanner manager.</translation>
    </message>
    <message>
        <source>IDS_MSG_REGISTER_FAIL_FROMMANAGER_NOTSUPPORT</source>
        <translation>The scanner manager does not support registering this scanner.</translation>
    </message>
    <message>
        <source>IDS_MSG_REGISTER_OLDACCOUNT</source>
        <translation>The scanner is registered with another account.</translation>
    </message>
    <message>
        <source>IDS_MSG_REREGISTER</source>
        <translation>Register the scanner again?</translation>
    </message>
    <message>
        <source>IDS_MSG_RESERVED_SCANNER</source>
        <translation>The scanner is reserved by another user.</translation>
    </message>
    <message>
        <source>IDS_MSG_RESET_NOTCONNECT</source>
        <translation>The count cannot be reset because the scanner is not connected.</translation>
    </message>
    <message>
        <source>IDS_MSG_RESET_OCCUPIED</source>
        <translation>The count cannot be reset because the scanner is in use.</translation>
    </message>
    <message>
        <source>IDS_MSG_RETRY_ACCOUNTINFO_SETTING</source>
        <translation>Enter the account information again.</translation>
    </message>
    <message>
        <source>IDS_MSG_RETRY_PROXY_SETTING</source>
        <translation>Set up the proxy server again.</translation>
    </message>
    <message>
        <source>IDS_MSG_ROLLER_HERONI_RESET</source>
        <translation>Reset the count of the roller set?</translation>
    </message>
    <message>
        <source>IDS_MSG_ROLLER_RESET</source>
        <translation>Reset the count of the rollers?</translation>
    </message>
    <message>
        <source>IDS_MSG_SAMENAMEMSG</source>
        <translation>The name “%1” is already in use. Save the profile as “%2”?</translation>
    </message>
    <message>
        <source>IDS_MSG_SAMEUSERNAME</source>
        <translation>That user name is already in use.</translation>
    </message>
    <message>
        <source>IDS_MSG_SAVE</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>IDS_MSG_SAVEFOLDERFORNPLOCAL_FAIL</source>
        <translation>The network folder cannot be set on this computer's disk.</translation>
    </message>
    <message>
        <source>IDS_MSG_SAVEFOLDERFORNPNETWORK_FAIL</source>
        <translation>The network folder could not be set.</translation>
    </message>
    <message>
        <source>IDS_MSG_SAVEFOLDERFORZQLOCAL_FAIL</source>
        <translation>The shared folder cannot be set on this computer's disk.</translation>
    </message>
    <message>
        <source>IDS_MSG_SAVEFOLDERFORZQNETWORK_FAIL</source>
        <translation>The shared folder could not be set.</translation>
    </message>
    <message>
        <source>IDS_MSG_SCANFROMPROFILEERR</source>
        <translation>The scan could not be started from the profile.</translation>
    </message>
    <message>
        <source>IDS_MSG_SCANNERNOTCONNECT_FORNTP</source>
        <translation>The scanner is not connected, so its clock cannot be set.</translation>
    </message>
    <message>
        <source>IDS_MSG_SCANNEROCCUPYERR_FORNTP</source>
        <translation>The scanner is in use, so its clock cannot be set.</translation>
    </message>
    <message>
        <source>IDS_MSG_SCANNERSETFAIL_FORNTP</source>
        <translation>The clock of the scanner could not be set.</translation>
    </message>
    <message>
        <source>IDS_MSG_SCANNERWIFICONNECTERR_FORNTP</source>
        <translation>The scanner is not on the network, so its clock cannot be set.</translation>
    </message>
    <message>
        <source>IDS_MSG_SCANNERWIFICONNECTERR_FORNTPHARRIER</source>
        <translation>The scanner is not on the network, so its clock cannot be set.</translation>
    </message>
    <message>
        <source>IDS_MSG_SCANNER_DISCONNECTION</source>
        <translation>The scanner was disconnected.</translation>
    </message>
    <message>
        <source>IDS_MSG_SCANNER_NOT_FIND</source>
        <translation>The scanner cannot be found.</translation>
    </message>
    <message>
        <source>IDS_MSG_SCANNER_PROFILE_LIMIT</source>
        <translation>The scanner cannot hold more profiles.</translation>
    </message>
    <message>
        <source>IDS_MSG_SCANNER_TO_PC_CONNECT</source>
        <translation>%1 is in use by %2. Connect it to this computer instead?</translation>
    </message>
    <message>
        <source>IDS_MSG_SCANNER_TO_PC_CONNECT_TAMARACK</source>
        <translation>%1 is in use by another computer. Connect it to this computer instead?</translation>
    </message>
    <message>
        <source>IDS_MSG_SCANNER_TO_PC_INUSE</source>
        <translation>The scanner is being used by another computer.</translation>
    </message>
    <message>
        <source>IDS_MSG_SCAN_ADD</source>
        <translation>Add a scanner?</translation>
    </message>
    <message>
        <source>IDS_MSG_SCAN_DEL</source>
        <translation>Remove the scanner?</translation>
    </message>
    <message>
        <source>IDS_MSG_SCAN_DEL_NOBRACKEN</source>
        <translation>Remove the scanner from the list?</translation>
    </message>
    <message>
        <source>IDS_MSG_SCAN_DEL_RESERVE</source>
        <translation>The scanner is removed when it is next connected.</translation>
    </message>
    <message>
        <source>IDS_MSG_SCAN_DEL_SYNC</source>
        <translation>The scanner's profiles are removed as well. Remove the scanner?</translation>
    </message>
    <message>
        <source>IDS_MSG_SCAN_OFF_DEL</source>
        <translation>The scanner is off. Remove it anyway?</translation>
    </message>
    <message>
        <source>IDS_MSG_SELECTDEVICEOFF</source>
        <translation>The selected scanner is off.</translation>
    </message>
    <message>
        <source>IDS_MSG_SELECT_DOCMODE_WITHOUTNORMAL</source>
        <translation>Choose a document type other than Normal.</translation>
    </message>
    <message>
        <source>IDS_MSG_SELECT_SAME_CLOUDSERVICE</source>
        <translation>This cloud service is already selected.</translation>
    </message>
    <message>
        <source>IDS_MSG_SERVICENAME_EMPTY</source>
        <translation>Choose a service.</translation>
    </message>
    <message>
        <source>IDS_MSG_SERVICE_UNSUPPORT_DOCTYPE</source>
        <translation>The service does not support this document type.</translation>
    </message>
    <message>
        <source>IDS_MSG_SET</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>IDS_MSG_SETTINGSCHANGED</source>
        <translation>The settings have been changed.</translation>
    </message>
    <message>
        <source>IDS_MSG_SET_SERVICE_OTHER_DOCTYPE</source>
        <translation>Set a service for the other document types too.</translation>
    </message>
    <message>
        <source>IDS_MSG_SHOW</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>IDS_MSG_SHOWMESSAGE</source>
        <translation>Show this message</translation>
    </message>
    <message>
        <source>IDS_MSG_SIGNIN</source>
        <translation>Sign In</translation>
    </message>
    <message>
        <source>IDS_MSG_SIGNIN_AGAIN</source>
        <translation>Sign in again.</translation>
    </message>
    <message>
        <source>IDS_MSG_SIGNIN_CONFIGERROR</source>
        <translation>Sign-in failed because of a settings error.</translation>
    </message>
    <message>
        <source>IDS_MSG_SIGNIN_DEVICEOFF</source>
        <translation>Sign-in failed because the scanner is off.</translation>
    </message>
    <message>
        <source>IDS_MSG_SIGNIN_ERROR</source>
        <translation>Sign-in failed.</translation>
    </message>
    <message>
        <source>IDS_MSG_SIGNIN_INVALIDUSER</source>
        <translation>The user name or password is not correct.</translation>
    </message>
    <message>
        <source>IDS_MSG_SIGNIN_LOCAL</source>
        <translation>Sign in on this computer.</translation>
    </message>
    <message>
        <source>IDS_MSG_SIGNIN_NETWORK</source>
        <translation>Sign-in failed. Check the network connection.</translation>
    </message>
    <message>
        <source>IDS_MSG_SIGNIN_NODEVICE</source>
        <translation>Sign-in failed because no scanner is connected.</translation>
    </message>
    <message>
        <source>IDS_MSG_SIGNIN_OLDACCOUNT</source>
        <translation>This account is no longer in use. Sign in with your current account.</translation>
    </message>
    <message>
        <source>IDS_MSG_SIGNIN_TIMEOUT</source>
        <translation>Sign-in timed out. Try again.</translation>
    </message>
    <message>
        <source>IDS_MSG_SIGNOUT_ERR</source>
        <translation>Sign-out failed.</translation>
    </message>
    <message>
        <source>IDS_MSG_SIGNOUT_ERR_AI</source>
        <translation>Sign-out failed while AI recognition is running.</translation>
    </message>
    <message>
        <source>IDS_MSG_SINGLEMODE_CLICKSCAN_FROM_SCANVIEW</source>
        <translation>Press the scan button to scan.</translation>
    </message>
    <message>
        <source>IDS_MSG_SLOWPERFORMANCE_EXCELLENTRESOLUTIONS</source>
        <translation>Scanning at the Excellent resolution is slower.</translation>
    </message>
    <message>
        <source>IDS_MSG_SLOWPERFORMANCE_FILENAMINGMETHOD_AUTO</source>
        <translation>Naming files from their text makes the scan slower.</translation>
    </message>
    <message>
        <source>IDS_MSG_SLOWPERFORMANCE_PDFSEARCHABLEON_NOTREGISTERTOHOME</source>
        <translation>Making searchable PDF files makes the scan slower.</translation>
    </message>
    <message>
        <source>IDS_MSG_SLOWPERFORMANCE_PDFSEARCHABLEON_NOTREGISTERTOHOME_BUSSINESSCARD</source>
        <translation>Making searchable PDF files of business cards makes the scan slower.</translation>
    </message>
    <message>
        <source>IDS_MSG_SLOWPERFORMANCE_PDFSEARCHABLEON_REGISTERTOHOME</source>
        <translation>Making searchable PDF files makes saving to Quvindra Zove slower.</translation>
    </message>
    <message>
        <source>IDS_MSG_SLOWPERFORMANCE_PDFSEARCHABLEON_REGISTERTOHOME_NEW</source>
        <translation>Searchable PDF files are made after saving, in the background.</translation>
    </message>
    <message>
        <source>IDS_MSG_SWITCH2CLOUDMODEERROR</source>
        <translation>The scanner could not be switched to cloud mode.</translation>
    </message>
    <message>
        <source>IDS_MSG_SWITCH_CLOUD_MODE</source>
        <translation>Switch the scanner to cloud mode?</translation>
    </message>
    <message>
        <source>IDS_MSG_TITLE_ITEM_EMPTYMSG</source>
        <translation>Choose at least one item for the title.</translation>
    </message>
    <message>
        <source>IDS_MSG_TXTMAILADDRESS</source>
        <translation>Email address:</translation>
    </message>
    <message>
        <source>IDS_MSG_TYPE_TITLE_ITEM_ONLYONE</source>
        <translation>Only one item of this type can be used.</translation>
    </message>
    <message>
        <source>IDS_MSG_UNMATCHED_BACKUPFILE_FORDEVICE</source>
        <translation>The backup file is for another scanner model.</translation>
    </message>
    <message>
        <source>IDS_MSG_UNREGISTER</source>
        <translation>Unregister the scanner?</translation>
    </message>
    <message>
        <source>IDS_MSG_UNREGISTER_SN</source>
        <translation>The scanner with this serial number is not registered.</translation>
    </message>
    <message>
        <source>IDS_MSG_UNSELECTION_SP</source>
        <translation>Select at least one item.</translation>
    </message>
    <message>
        <source>IDS_MSG_UNSUPPORT_COLORMODE</source>
        <translation>This colour mode is not supported.</translation>
    </message>
    <message>
        <source>IDS_MSG_UNSUPPORT_FEEDANDSIZE</source>
        <translation>This paper size cannot be used with the selected feed.</translation>
    </message>
    <message>
        <source>IDS_MSG_UNSUPPORT_FEEDANDSIZE_OTHERTOAUTO</source>
        <translation>The paper size was set to Automatic to suit the feed.</translation>
    </message>
    <message>
        <source>IDS_MSG_UNSUPPORT_FILEFORMAT</source>
        <translation>This file format is not supported.</translation>
    </message>
    <message>
        <source>IDS_MSG_UNSUPPORT_FILEFORMATSINGLE</source>
        <translation>This file format cannot hold several pages in one file.</translation>
    </message>
    <message>
        <source>IDS_MSG_UNSUPPORT_FILEFORMATSPILT</source>
        <translation>This file format cannot be split.</translation>
    </message>
    <message>
        <source>IDS_MSG_UNSYNCHRONIZED</source>
        <translation>Not synchronised</translation>
    </message>
    <message>
        <source>IDS_MSG_UPDATE</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>IDS_MSG_UPDATEDATA_FOR_AICHANGE_FIRST</source>
        <translation>The data is recognised again with the new setting.</translation>
    </message>
    <message>
        <source>IDS_MSG_UPDATEDATA_FOR_AICHANGE_NOPDF</source>
        <translation>Files that are not PDF files are not recognised again.</translation>
    </message>
    <message>
        <source>IDS_MSG_UPDATEDATA_FOR_AICHANGE_SECOND</source>
        <translation>This may take some time.</translation>
    </message>
    <message>
        <source>IDS_MSG_UPDATEDATA_FOR_AIOFFCHANGE</source>
        <translation>The data is recognised again without AI.</translation>
    </message>
    <message>
        <source>IDS_MSG_UPDATEFIRM</source>
        <translation>A firmware update is available for the scanner.</translation>
    </message>
    <message>
        <source>IDS_MSG_UPDATEFIRM_DRC</source>
        <translation>Update the firmware from the scanner's screen.</translation>
    </message>
    <message>
        <source>IDS_MSG_UPDATEFIRM_DRC_NOLCD</source>
        <translation>Update the firmware with the firmware update tool.</translation>
    </message>
    <message>
        <source>IDS_MSG_UPDATEFIRM_ERR</source>
        <translation>The firmware could not be updated.</translation>
    </message>
    <message>
        <source>IDS_MSG_UPDATEFIRM_NETWORK</source>
        <translation>Connect to the network to update the firmware.</translation>
    </message>
    <message>
        <source>IDS_MSG_UPDATEFIRM_WIFI</source>
        <translation>The firmware cannot be updated over Wi-Fi. Connect the scanner with a USB cable.</translation>
    </message>
    <message>
        <source>IDS_MSG_UPDATELATER</source>
        <translation>Update Later</translation>
    </message>
    <message>
        <source>IDS_MSG_UPPERSDKAPPERROR</source>
        <translation>The application that started the scan uses a newer version.</translation>
    </message>
    <message>
        <source>IDS_MSG_UPPERVERSION_BACKUPFILE</source>
        <translation>The backup file was made by a newer version.</translation>
    </message>
    <message>
        <source>IDS_MSG_URL_OTHE_ERROR</source>
        <translation>The page could not be opened.</translation>
    </message>
    <message>
        <source>IDS_MSG_WARNING_IMPORTFORNP</source>
        <translation>Profiles that save to a network folder are imported without their folder.</translation>
    </message>
    <message>
        <source>IDS_MSG_WARNING_IMPORTFORNP_HARRIER</source>
        <translation>Profiles that save to a network folder cannot be used with this scanner.</translation>
    </message>
    <message>
        <source>IDS_MSG_WARNING_IMPORTFORZQ</source>
        <translation>Profiles that save to a shared folder are imported without their folder.</translation>
    </message>
    <message>
        <source>IDS_MSG_WARNING_IMPORTFORZQ_HARRIER</source>
        <translation>Profiles that save to a shared folder cannot be used with this scanner.</translation>
    </message>
    <message>
        <source>IDS_MSG_WRONG_CLOUDMODE_FOR_CLOUDPROFILE</source>
        <translation>The scanner must be in cloud mode to use a cloud profile.</translation>
    </message>
    <message>
        <source>IDS_MSG_WRONG_CLOUDMODE_FOR_LOCALPROFILE</source>
        <translation>The scanner must not be in cloud mode to use this profile.</translation>
    </message>
    <message>
        <source>IDS_MSG_YES</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>IDS_MUKIHOSEI_AUTO</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>IDS_MUKIHOSEI_AUTOFORPHOTO</source>
        <translation>Automatic (photos)</translation>
    </message>
    <message>
        <source>IDS_MUKIHOSEI_CCW90</source>
        <translation>Rotate 90° counterclockwise</translation>
    </message>
    <message>
        <source>IDS_MUKIHOSEI_CW180</source>
        <translation>Rotate 180°</translation>
    </message>
    <message>
        <source>IDS_MUKIHOSEI_CW90</source>
        <translation>Rotate 90° clockwise</translation>
    </message>
    <message>
        <source>IDS_MUKIHOSEI_OFF</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>IDS_MULTIFEED_DETECTION_CHECK_LENGTH</source>
        <translation>Check length</translation>
    </message>
    <message>
        <source>IDS_MULTIFEED_DETECTION_CHECK_OVERLAPPING</source>
        <translation>Check overlapping</translation>
    </message>
    <message>
        <source>IDS_MULTIFEED_DETECTION_NONE</source>
        <translation>None</translation>
    </message>
    <message>
        <source>IDS_MainMENU_PROFILE_Transfer_LOGRESULT</source>
        <translation>Transfer Log…</translation>
    </message>
    <message>
        <source>IDS_MainMENU_PROFILE_Transfer_MANAGER</source>
        <translation>From the Manager…</translation>
    </message>
    <message>
        <source>IDS_MainMenu_DataSync_Edit_delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>IDS_MainMenu_DataSync_File_ShowData</source>
        <translation>Show Data</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Edit_Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Edit_Cut</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Edit_DataImportExport</source>
        <translation>Import/Export User Data…</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Edit_Paste</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Edit_Redo</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Edit_SelectAll</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Edit_Undo</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>IDS_MainMenu_File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>IDS_MainMenu_File_Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>IDS_MainMenu_File_ImportFile</source>
        <translation>Import Files…</translation>
    </message>
    <message>
        <source>IDS_MainMenu_File_Open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>IDS_MainMenu_File_OutputFile</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>IDS_MainMenu_File_Print</source>
        <translation>Print…</translation>
    </message>
    <message>
        <source>IDS_MainMenu_File_QuickLook_Close</source>
        <translation>Close Quick Look</translation>
    </message>
    <message>
        <source>IDS_MainMenu_File_QuickLook_MultiFilesOpen</source>
        <translation>Quick Look (%d)</translation>
    </message>
    <message>
        <source>IDS_MainMenu_File_QuickLook_OneFileOpen</source>
        <translation>Quick Look "%@"</translation>
    </message>
    <message>
        <source>IDS_MainMenu_File_Search</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Folder</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Folder_Trash</source>
        <translation>Trash</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Help_AskUseMethod</source>
        <translation>Ask How to Use…</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Help_FAQ</source>
        <translation>FAQ</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Help_InquireIntoTrouble</source>
        <translation>Report a Problem…</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Help_Inquiry</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Help_NormalQuestions</source>
        <translation>Common Questions</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Help_OnlineUpdateCheck</source>
        <translation>Check for Updates…</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Help_OnlineUpdateNew</source>
        <translation>Online Update</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Help_OnlineUpdateSetting</source>
        <translation>Update Settings…</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Help_QuvindraDazuHelp</source>
        <translation>Quvindra Zove Help</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Help_TransferData</source>
        <translation>Transfer Data</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Help_TransferData_All</source>
        <translation>All Data…</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Help_TransferData_Log</source>
        <translation>Transfer Log…</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Help_TransferData_Nomiro</source>
        <translation>Card Data…</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Help_TransferData_Organizer</source>
        <translation>Organiser Data…</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Help_TransferData_Receipt</source>
        <translation>Receipt Data…</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Help_UpdateHistoryAndFutureBooking</source>
        <translation>Update History</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Help_UseConditions</source>
        <translation>Terms of Use</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Help_VideoTutorial</source>
        <translation>Video Tutorials</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Help_serviceStatus</source>
        <translation>Cloud Service Status</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Profile</source>
        <translation>Profile</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Profile_Add</source>
        <translation>Add Profile</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Profile_Copy</source>
        <translation>Copy Profile</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Profile_Delete</source>
        <translation>Delete Profile</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Profile_ImportExport</source>
        <translation>Import/Export Profiles…</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Profile_Save</source>
        <translation>Save Profile</translation>
    </message>
    <message>
        <source>IDS_MainMenu_QuvindraDazu</source>
        <translation>Quvindra Zove</translation>
    </message>
    <message>
        <source>IDS_MainMenu_QuvindraDazu_About</source>
        <translation>About Quvindra Zove</translation>
    </message>
    <message>
        <source>IDS_MainMenu_QuvindraDazu_HideOthers</source>
        <translation>Hide Others</translation>
    </message>
    <message>
        <source>IDS_MainMenu_QuvindraDazu_HideQuvindraDazu</source>
        <translation>Hide Quvindra Zove</translation>
    </message>
    <message>
        <source>IDS_MainMenu_QuvindraDazu_PreferencesSetting</source>
        <translation>Preferences…</translation>
    </message>
    <message>
        <source>IDS_MainMenu_QuvindraDazu_Quit</source>
        <translation>Quit Quvindra Zove</translation>
    </message>
    <message>
        <source>IDS_MainMenu_QuvindraDazu_ScanSetting</source>
        <translation>Scan Settings…</translation>
    </message>
    <message>
        <source>IDS_MainMenu_QuvindraDazu_QuickMenuSetting</source>
        <translation>Quick Menu Settings…</translation>
    </message>
    <message>
        <source>IDS_MainMenu_QuvindraDazu_Service</source>
        <translation>Services</translation>
    </message>
    <message>
        <source>IDS_MainMenu_QuvindraDazu_ShowAll</source>
        <translation>Show All</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Tool</source>
        <translation>Tool</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Tool_CurveMend</source>
        <translation>Book Correction…</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Tool_JPEGCollectionEdit</source>
        <translation>Edit JPEG Collection…</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Tool_PageCombain</source>
        <translation>Combine Pages…</translation>
    </message>
    <message>
        <source>IDS_MainMenu_View</source>
        <translation>View</translation>
    </message>
    <message>
        <source>IDS_MainMenu_View_ContentInfoViewDisplaySwitching</source>
        <translation>Show/Hide Information</translation>
    </message>
    <message>
        <source>IDS_MainMenu_View_DetailData</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>IDS_MainMenu_View_FavouriteModeChange</source>
        <translation>Favourites Only</translation>
    </message>
    <message>
        <source>IDS_MainMenu_View_Sort</source>
        <translation>Sort By</translation>
    </message>
    <message>
        <source>IDS_MainMenu_View_Sort_asc</source>
        <translation>Ascending</translation>
    </message>
    <message>
        <source>IDS_MainMenu_View_Sort_des</source>
        <translation>Descending</translation>
    </message>
    <message>
        <source>IDS_MainMenu_View_Summary</source>
        <translation>Summary</translation>
    </message>
    <message>
        <source>IDS_MainMenu_View_Thumbnail</source>
        <translation>Thumbnails</translation>
    </message>
    <message>
        <source>IDS_MainMenu_View_UpdateAll</source>
        <translation>Update All Folders</translation>
    </message>
    <message>
        <source>IDS_MainMenu_View_UpdateCurrentFolder</source>
        <translation>Update This Folder</translation>
    </message>
    <message>
        <source>IDS_MainMenu_WatchNewFunction</source>
        <translation>What's New</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Window</source>
        <translation>Window</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Window_BringAllToFront</source>
        <translation>Bring All to Front</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Window_EnterFullScreen</source>
        <translation>Enter Full Screen</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Window_Minimize</source>
        <translation>Minimise</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Window_Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>IDS_MainWndBottom_ContentCount</source>
        <translation>%@ item</translation>
    </message>
    <message>
        <source>IDS_MainWndBottom_ContentSelectedCount</source>
        <translation>%@ item, %@ selected</translation>
    </message>
    <message>
        <source>IDS_MainWndBottom_ContentsCount</source>
        <translation>%@ items</translation>
    </message>
    <message>
        <source>IDS_MainWndBottom_ContentsSelectedCount</source>
        <translation>%@ items, %@ selected</translation>
    </message>
    <message>
        <source>IDS_Manager_DifferentStatus_Msg</source>
        <translation>The scanner programs disagree about the installed manager. Reinstall Quvindra Zove.</translation>
    </message>
    <message>
        <source>IDS_Manager_Installing_Msg</source>
        <translation>Another scanner manager is being installed. Try again when it has finished.</translation>
    </message>
    <message>
        <source>IDS_Menu_Edit_ReOCR</source>
        <translation>Recognise Again…</translation>
    </message>
    <message>
        <source>IDS_Menu_File_AddTag</source>
        <translation>Add Tag…</translation>
    </message>
    <message>
        <source>IDS_Menu_File_Application</source>
        <translation>Send To</translation>
    </message>
    <message>
        <source>IDS_Menu_File_ChangeTitle</source>
        <translation>Rename…</translation>
    </message>
    <message>
        <source>IDS_Menu_File_TypeChange</source>
        <translation>Change Document Type</translation>
    </message>
    <message>
        <source>IDS_Menu_File_TypeChange_Card</source>
        <translation>Business Card</translation>
    </message>
    <message>
        <source>IDS_Menu_File_TypeChange_Doc</source>
        <translation>Document</translation>
    </message>
    <message>
        <source>IDS_Menu_File_TypeChange_Photo</source>
        <translation>Photo</translation>
    </message>
    <message>
        <source>IDS_Menu_File_TypeChange_Receipt</source>
        <translation>Receipt</translation>
    </message>
    <message>
        <source>IDS_Menu_File_TypeChange_ReceiptInvoice</source>
        <translation>Receipt/Invoice</translation>
    </message>
    <message>
        <source>IDS_Menu_File_outputCardInfo_CSV</source>
        <translation>CSV…</translation>
    </message>
    <message>
        <source>IDS_Menu_File_outputCardInfo_TXT</source>
        <translation>Text…</translation>
    </message>
    <message>
        <source>IDS_Menu_File_outputCardInfo_VCF</source>
        <translation>vCard…</translation>
    </message>
    <message>
        <source>IDS_Menu_File_outputCardInfo_VCF_ExportName</source>
        <translation>Business cards</translation>
    </message>
    <message>
        <source>IDS_Menu_File_outputCardInfo_XML</source>
        <translation>XML…</translation>
    </message>
    <message>
        <source>IDS_Menu_File_outputReceiptInfo_CSV</source>
        <translation>CSV…</translation>
    </message>
    <message>
        <source>IDS_Menu_File_outputReceiptInfo_CSV_changeDataError</source>
        <translation>The receipt information could not be converted.</translation>
    </message>
    <message>
        <source>IDS_Menu_File_outputReceiptInfo_CSV_createFileError</source>
        <translation>The CSV file could not be created.</translation>
    </message>
    <message>
        <source>IDS_Menu_File_outputReceiptInfo_CSV_fileAttributes</source>
        <translation>The attributes of the CSV file could not be set.</translation>
    </message>
    <message>
        <source>IDS_Menu_File_outputReceiptInfo_CSV_fileHandleInitError</source>
        <translation>The CSV file could not be opened for writing.</translation>
    </message>
    <message>
        <source>IDS_Menu_File_outputReceiptInfo_CSV_getDataError</source>
        <translation>The receipt information could not be read.</translation>
    </message>
    <message>
        <source>IDS_Menu_File_outputReceiptInfo_CSV_noError</source>
        <translation>The CSV file has been saved.</translation>
    </message>
    <message>
        <source>IDS_Menu_File_outputReceiptInfo_CSV_pathLengthError</source>
        <translation>The path of the CSV file is too long.</translation>
    </message>
    <message>
        <source>IDS_Menu_Folder_AddUserFolder</source>
        <translation>Add Folder…</translation>
    </message>
    <message>
        <source>IDS_Menu_Folder_ChangeName</source>
        <translation>Rename Folder</translation>
    </message>
    <message>
        <source>IDS_Menu_Folder_NewFolder</source>
        <translation>New Folder</translation>
    </message>
    <message>
        <source>IDS_Menu_Folder_RemoveUserFolder</source>
        <translation>Remove Folder</translation>
    </message>
    <message>
        <source>IDS_Menu_SaveImage_DefaultFolderName</source>
        <translation>Saved Images</translation>
    </message>
    <message>
        <source>IDS_Menu_SaveImage_ErrMsg_FileNotExist</source>
        <translation>The image file does not exist.</translation>
    </message>
    <message>
        <source>IDS_Menu_SaveImage_ErrMsg_SaveErr</source>
        <translation>The image could not be saved.</translation>
    </message>
    <message>
        <source>IDS_Menu_SaveImage_ErrMsg_Success</source>
        <translation>The image has been saved.</translation>
    </message>
    <message>
        <source>IDS_Menu_SaveImage_ErrMsg_localIllegal</source>
        <translation>The image cannot be saved to that folder.</translation>
    </message>
    <message>
        <source>IDS_Menu_Tool_RawDataDelete</source>
        <translation>Delete Raw Scan Data…</translation>
    </message>
    <message>
        <source>IDS_Menu_Tool_removeNewsPaperBackgroundColor</source>
        <translation>Remove Background Colour…</translation>
    </message>
    <message>
        <source>IDS_Menu_TrashFile_Back</source>
        <translation>Put Back</translation>
    </message>
    <message>
        <source>IDS_Menu_TrashFile_Delete</source>
        <translation>Delete Immediately</translation>
    </message>
    <message>
        <source>IDS_Menu_TrashFolder_ClearTrash</source>
        <translation>Empty Trash</translation>
    </message>
    <message>
        <source>IDS_MetaInvoice_Duedate</source>
        <translation>Due date</translation>
    </message>
    <message>
        <source>IDS_MetaInvoice_Terms</source>
        <translation>Payment terms</translation>
    </message>
    <message>
        <source>IDS_MetaInvoice_date</source>
        <translation>Invoice date</translation>
    </message>
    <message>
        <source>IDS_MetaInvoice_no</source>
        <translation>Invoice number</translation>
    </message>
    <message>
        <source>IDS_Meta_BasicInfo_Doctype_Card</source>
        <translation>Business Card</translation>
    </message>
    <message>
        <source>IDS_Meta_BasicInfo_Doctype_Doc</source>
        <translation>Document</translation>
    </message>
    <message>
        <source>IDS_Meta_BasicInfo_Doctype_Photo</source>
        <translation>Photo</translation>
    </message>
    <message>
        <source>IDS_Meta_BasicInfo_Doctype_Receipt</source>
        <translation>Receipt</translation>
    </message>
    <message>
        <source>IDS_Meta_BasicInfo_Doctype_ReceiptInvoice</source>
        <translation>Receipt / Invoice</translation>
    </message>
    <message>
        <source>IDS_Metabasic_modifydate</source>
        <translation>Date Modified</translation>
    </message>
    <message>
        <source>IDS_Metabasic_scandate</source>
        <translation>Scan Date</translation>
    </message>
    <message>
        <source>IDS_Metareceipt_Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>IDS_Metareceipt_PaymentAccount</source>
        <translation>Payment account</translation>
    </message>
    <message>
        <source>IDS_Metareceipt_Refno</source>
        <translation>Reference number</translation>
    </message>
    <message>
        <source>IDS_Metareceipt_amount</source>
        <translation>Amount</translation>
    </message>
    <message>
        <source>IDS_Metareceipt_cardnumber</source>
        <translation>Card number</translation>
    </message>
    <message>
        <source>IDS_Metareceipt_cardtype</source>
        <translation>Card type</translation>
    </message>
    <message>
        <source>IDS_Metareceipt_category</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>IDS_Metareceipt_comments</source>
        <translation>Comments</translation>
    </message>
    <message>
        <source>IDS_Metareceipt_currency</source>
        <translation>Currency</translation>
    </message>
    <message>
        <source>IDS_Metareceipt_date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>IDS_Metareceipt_paymentmethod</source>
        <translation>Payment method</translation>
    </message>
    <message>
        <source>IDS_Metareceipt_subcategory</source>
        <translation>Subcategory</translation>
    </message>
    <message>
        <source>IDS_Metareceipt_tax</source>
        <translation>Tax</translation>
    </message>
    <message>
        <source>IDS_Metareceipt_taxcategory</source>
        <translation>Tax category</translation>
    </message>
    <message>
        <source>IDS_Metareceipt_taxtype</source>
        <translation>Tax type</translation>
    </message>
    <message>
        <source>IDS_Metacard_name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>IDS_Metacard_namekana</source>
        <translation>Name (reading)</translation>
    </message>
    <message>
        <source>IDS_Metacard_company</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>IDS_Metacard_companykana</source>
        <translation>Company (reading)</translation>
    </message>
    <message>
        <source>IDS_Metacard_department</source>
        <translation>Department</translation>
    </message>
    <message>
        <source>IDS_Metacard_jobtitle</source>
        <translation>Job title</translation>
    </message>
    <message>
        <source>IDS_Metacard_zip</source>
        <translation>Postal code</translation>
    </message>
    <message>
        <source>IDS_Metacard_address</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>IDS_Metacard_country</source>
        <translation>Country/Region</translation>
    </message>
    <message>
        <source>IDS_Metacard_tel</source>
        <translation>Phone</translation>
    </message>
    <message>
        <source>IDS_Metacard_fax</source>
        <translation>Fax</translation>
    </message>
    <message>
        <source>IDS_Metacard_mobile</source>
        <translation>Mobile</translation>
    </message>
    <message>
        <source>IDS_Metacard_email</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>IDS_Metacard_url</source>
        <translation>Web site</translation>
    </message>
    <message>
        <source>IDS_Metacard_memo</source>
        <translation>Memo</translation>
    </message>
    <message>
        <source>IDS_Metacard_date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>IDS_Metareceipt_vendor</source>
        <translation>Vendor</translation>
    </message>
    <message>
        <source>IDS_Metareceipt_vendorkana</source>
        <translation>Vendor (reading)</translation>
    </message>
    <message>
        <source>IDS_Msg_ContainAIOCRData</source>
        <translation>The folder contains data recognised with AI. Continue?</translation>
    </message>
    <message>
        <source>IDS_Msg_DropNotLocalFiles</source>
        <translation>Only files on this computer can be added.</translation>
    </message>
    <message>
        <source>IDS_Msg_DropTooManyFiles</source>
        <translation>Too many files were dropped at once.</translation>
    </message>
    <message>
        <source>IDS_Msg_FileNameNotReadable</source>
        <translation>The file name cannot be read.</translation>
    </message>
    <message>
        <source>IDS_Msg_InvalidFolderName</source>
        <translation>The folder name cannot be used.</translation>
    </message>
    <message>
        <source>IDS_NAME_AUTO_FOLDER</source>
        <translation>Folder (automatic)</translation>
    </message>
    <message>
        <source>IDS_NAME_AUTO_QVCLOUD</source>
        <translation>Quvindra Cloud (automatic)</translation>
    </message>
    <message>
        <source>IDS_NAME_AUTO_SERVICE</source>
        <translation>%@ (automatic)</translation>
    </message>
    <message>
        <source>IDS_NAME_CHECK_BEFORE_SEND</source>
        <translation>Check before sending</translation>
    </message>
    <message>
        <source>IDS_NAME_FOLDER</source>
        <translation>Folder (%@)</translation>
    </message>
    <message>
        <source>IDS_NAME_SAVE_ONLY_IMAGE</source>
        <translation>Save images only</translation>
    </message>
    <message>
        <source>IDS_NAME_SERVICE</source>
        <translation>%@ to %@</translation>
    </message>
    <message>
        <source>IDS_NAME_SHAREFOLDER</source>
        <translation>Shared folder</translation>
    </message>
    <message>
        <source>IDS_NAME_USE_AUTHORIZATION_SERVER</source>
        <translation>Use an authentication server</translation>
    </message>
    <message>
        <source>IDS_NAME_USE_PROXY_SERVER</source>
        <translation>Use a proxy server</translation>
    </message>
    <message>
        <source>IDS_NEXT</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>IDS_NoticeView_Empty_Button_Title</source>
        <translation>Clear All</translation>
    </message>
    <message>
        <source>IDS_NoticeView_ExpandMoreNotice_Button_Title</source>
        <translation>Show More</translation>
    </message>
    <message>
        <source>IDS_NoticeView_Title</source>
        <translation>Notices</translation>
    </message>
    <message>
        <source>IDS_Notice_ContentInfoChange_Content</source>
        <translation>The information of some files has changed.</translation>
    </message>
    <message>
        <source>IDS_Notice_ContentInfoChange_Content_Title</source>
        <translation>File Information Changed</translation>
    </message>
    <message>
        <source>IDS_Notice_DataConvert_Action_Button_Title</source>
        <translation>Convert</translation>
    </message>
    <message>
        <source>IDS_Notice_DataConvert_Content</source>
        <translation>Data from an earlier version can be converted for use here.</translation>
    </message>
    <message>
        <source>IDS_Notice_DataConvert_Content_Title</source>
        <translation>Convert Earlier Data</translation>
    </message>
    <message>
        <source>IDS_Notice_FirmUpdate_Action_Button_Title</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>IDS_Notice_FirmUpdate_Content</source>
        <translation>A firmware update is available for your scanner.</translation>
    </message>
    <message>
        <source>IDS_Notice_FirmUpdate_Content_Title</source>
        <translation>Firmware Update</translation>
    </message>
    <message>
        <source>IDS_Notice_MigrationError_Action_Button_Title</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>IDS_Notice_MigrationError_Content</source>
        <translation>Some data could not be moved from the earlier version.</translation>
    </message>
    <message>
        <source>IDS_Notice_MigrationError_Content_Title</source>
        <translation>Data Migration Error</translation>
    </message>
    <message>
        <source>IDS_Notice_OcrError_Content</source>
        <translation>Text recognition failed for some files.</translation>
    </message>
    <message>
        <source>IDS_Notice_OcrError_Content_Title</source>
        <translation>Text Recognition Error</translation>
    </message>
    <message>
        <source>IDS_Notice_QcloudPdfPagesError_Action_Button_Title</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>IDS_Notice_QcloudPdfPagesError_Content_Title</source>
        <translation>Some PDF Pages Were Not Sent</translation>
    </message>
    <message>
        <source>IDS_Notice_Quvindra_Improvement_CheckBox_Button_Title</source>
        <translation>Don't ask again</translation>
    </message>
    <message>
        <source>IDS_Notice_Quvindra_Improvement_Content</source>
        <translation>Help us improve Quvindra Zove by sending anonymous usage data.</translation>
    </message>
    <message>
        <source>IDS_Notice_Quvindra_Improvement_Content_Title</source>
        <translation>Help Improve Quvindra Zove</translation>
    </message>
    <message>
        <source>IDS_Notice_Quvindra_Improvement_First_Action_Button_Title</source>
        <translation>Agree</translation>
    </message>
    <message>
        <source>IDS_Notice_Quvindra_Improvement_Second_Action_Button_Title</source>
        <translation>Not Now</translation>
    </message>
    <message>
        <source>IDS_Notice_Register_Account_Manager</source>
        <translation>Register your account</translation>
    </message>
    <message>
        <source>IDS_Notice_Register_Quvindra_Account_Action_Button_Title</source>
        <translation>Register</translation>
    </message>
    <message>
        <source>IDS_Notice_Register_Quvindra_Account_Content</source>
        <translation>Register a Quvindra account to use the cloud services.</translation>
    </message>
    <message>
        <source>IDS_Notice_Register_Quvindra_Account_Content_Title</source>
        <translation>Register a Quvindra Account</translation>
    </message>
    <message>
        <source>IDS_Notice_RemoveStreakErrNotDazu_Content</source>
        <translation>Streaks could not be removed from some scans.</translation>
    </message>
    <message>
        <source>IDS_Notice_RemoveStreakErrNotDazu_Content_Title</source>
        <translation>Streak Removal Error</translation>
    </message>
    <message>
        <source>IDS_Notice_RemoveStreakError_Action_Button_Title</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>IDS_Notice_RemoveStreakError_Content</source>
        <translation>Streaks could not be removed from some files.</translation>
    </message>
    <message>
        <source>IDS_Notice_RemoveStreakError_Content_Title</source>
        <translation>Streak Removal Error</translation>
    </message>
    <message>
        <source>IDS_Notice_addUserFolder_Action_Button_Title</source>
        <translation>Add Folder</translation>
    </message>
    <message>
        <source>IDS_Notice_addUserFolder_Content</source>
        <translation>Add your own folders to sort your files.</translation>
    </message>
    <message>
        <source>IDS_Notice_addUserFolder_Content_Title</source>
        <translation>Add a Folder</translation>
    </message>
    <message>
        <source>IDS_Notice_ocrError_Action_Button_Title</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>IDS_Notice_ocrError_Second_Action_Button_Title</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>IDS_OCR_ADDOTHER</source>
        <translation>Other languages…</translation>
    </message>
    <message>
        <source>IDS_OCR_AMERICAN</source>
        <translation>English (United States)</translation>
    </message>
    <message>
        <source>IDS_OCR_AUSTRALIA</source>
        <translation>English (Australia)</translation>
    </message>
    <message>
        <source>IDS_OCR_AUTO</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>IDS_OCR_CANADAENGLISH</source>
        <translation>English (Canada)</translation>
    </message>
    <message>
        <source>IDS_OCR_CANADAFRENCH</source>
        <translation>French (Canada)</translation>
    </message>
    <message>
        <source>IDS_OCR_CHINESESIMPLE</source>
        <translation>Chinese (Simplified)</translation>
    </message>
    <message>
        <source>IDS_OCR_CHINESETRADITION</source>
        <translation>Chinese (Traditional)</translation>
    </message>
    <message>
        <source>IDS_OCR_ENGLAND</source>
        <translation>English (United Kingdom)</translation>
    </message>
    <message>
        <source>IDS_OCR_FRENCH</source>
        <translation>French</translation>
    </message>
    <message>
        <source>IDS_OCR_GERMANY</source>
        <translation>German</translation>
    </message>
    <message>
        <source>IDS_OCR_ITALY</source>
        <translation>Italian</translation>
    </message>
    <message>
        <source>IDS_OCR_JAPAN</source>
        <translation>Japanese</translation>
    </message>
    <message>
        <source>IDS_OCR_KOREA</source>
        <translation>Korean</translation>
    </message>
    <message>
        <source>IDS_OCR_LANG_AR</source>
        <translation>Arabic</translation>
    </message>
    <message>
        <source>IDS_OCR_LANG_CS</source>
        <translation>Chinese (Simplified)</translation>
    </message>
    <message>
        <source>IDS_OCR_LANG_CT</source>
        <translation>Chinese (Traditional)</translation>
    </message>
    <message>
        <source>IDS_OCR_LANG_CZ</source>
        <translation>Czech</translation>
    </message>
    <message>
        <source>IDS_OCR_LANG_DE</source>
        <translation>German</translation>
    </message>
    <message>
        <source>IDS_OCR_LANG_DK</source>
        <translation>Danish</translation>
    </message>
    <message>
        <source>IDS_OCR_LANG_EN</source>
        <translation>English</translation>
    </message>
    <message>
        <source>IDS_OCR_LANG_ES</source>
        <translation>Spanish</translation>
    </message>
    <message>
        <source>IDS_OCR_LANG_FI</source>
        <translation>Finnish</translation>
    </message>
    <message>
        <source>IDS_OCR_LANG_FR</source>
        <translation>French</translation>
    </message>
    <message>
        <source>IDS_OCR_LANG_GR</source>
        <translation>Greek</translation>
    </message>
    <message>
        <source>IDS_OCR_LANG_HU</source>
        <translation>Hungarian</translation>
    </message>
    <message>
        <source>IDS_OCR_LANG_ID</source>
        <translation>Indonesian</translation>
    </message>
    <message>
        <source>IDS_OCR_LANG_IT</source>
        <translation>Italian</translation>
    </message>
    <message>
        <source>IDS_OCR_LANG_JP</source>
        <translation>Japanese</translation>
    </message>
    <message>
        <source>IDS_OCR_LANG_KR</source>
        <translation>Korean</translation>
    </message>
    <message>
        <source>IDS_OCR_LANG_NL</source>
        <translation>Dutch</translation>
    </message>
    <message>
        <source>IDS_OCR_LANG_NO</source>
        <translation>Norwegian</translation>
    </message>
    <message>
        <source>IDS_OCR_LANG_PL</source>
        <translation>Polish</translation>
    </message>
    <message>
        <source>IDS_OCR_LANG_PT</source>
        <translation>Portuguese</translation>
    </message>
    <message>
        <source>IDS_OCR_LANG_RO</source>
        <translation>Romanian</translation>
    </message>
    <message>
        <source>IDS_OCR_LANG_RU</source>
        <translation>Russian</translation>
    </message>
    <message>
        <source>IDS_OCR_LANG_SE</source>
        <translation>Swedish</translation>
    </message>
    <message>
        <source>IDS_OCR_LANG_TH</source>
        <translation>Thai</translation>
    </message>
    <message>
        <source>IDS_OCR_LANG_TR</source>
        <translation>Turkish</translation>
    </message>
    <message>
        <source>IDS_OCR_LANG_VN</source>
        <translation>Vietnamese</translation>
    </message>
    <message>
        <source>IDS_OCR_NONE</source>
        <translation>None</translation>
    </message>
    <message>
        <source>IDS_OCR_PORTUGUESE</source>
        <translation>Portuguese</translation>
    </message>
    <message>
        <source>IDS_OCR_RUSSIA</source>
        <translation>Russian</translation>
    </message>
    <message>
        <source>IDS_OCR_SINGAPORE</source>
        <translation>English (Singapore)</translation>
    </message>
    <message>
        <source>IDS_OCR_SPAIN</source>
        <translation>Spanish</translation>
    </message>
    <message>
        <source>IDS_OFFICE_PAGE_COUNT_MSG</source>
        <translation>Converting many pages may take a long time.</translation>
    </message>
    <message>
        <source>IDS_OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>IDS_OMBRA_AIError_NetWork_Msg</source>
        <translation>AI recognition needs a network connection. Check the connection and try again.</translation>
    </message>
    <message>
        <source>IDS_OMBRA_AIOCR_DoubleClick_Msg</source>
        <translation>The file is being recognised with AI. Open it when recognition is finished.</translation>
    </message>
    <message>
        <source>IDS_OMBRA_AIOCR_Handle_Summary</source>
        <translation>The files are being recognised with AI.</translation>
    </message>
    <message>
        <source>IDS_OMBRA_AIOCR_Handle_Title</source>
        <translation>AI Recognition</translation>
    </message>
    <message>
        <source>IDS_OMBRA_DocTypeChange_AIUse_Msg</source>
        <translation>The file is recognised again with AI for the new document type.</translation>
    </message>
    <message>
        <source>IDS_OMBRA_DocTypeChange_Destroy_Msg</source>
        <translation>The recognised information is discarded when the document type changes. Continue?</translation>
    </message>
    <message>
        <source>IDS_OMBRA_DocTypeChange_Destroy_Msg_Title</source>
        <translation>Change the Document Type?</translation>
    </message>
    <message>
        <source>IDS_OMBRA_FOLDER_HASAIOCR_Msg</source>
        <translation>The folder contains files that are being recognised with AI.</translation>
    </message>
    <message>
        <source>IDS_OMBRA_Meta_AIAndClickPdfOCR_Title</source>
        <translation>AI Recognition and Searchable PDF</translation>
    </message>
    <message>
        <source>IDS_OMBRA_OpenPreview_Edit_Msg</source>
        <translation>The file cannot be edited while it is being recognised with AI.</translation>
    </message>
    <message>
        <source>IDS_OMBRA_ReRecognise_AIError_Open_Msg</source>
        <translation>AI recognition failed. Open the file anyway?</translation>
    </message>
    <message>
        <source>IDS_OMBRA_ReRecognise_AIError_Open_Msg_Title</source>
        <translation>AI Recognition Failed</translation>
    </message>
    <message>
        <source>IDS_OMBRA_ReRecognise_AIPDF_Title</source>
        <translation>Recognise with AI</translation>
    </message>
    <message>
        <source>IDS_OMBRA_ReRecognise_AIToNormalOCR_Msg</source>
        <translation>The file is recognised again with normal text recognition instead of AI.</translation>
    </message>
    <message>
        <source>IDS_OMBRA_ReRecognise_AIToNormalOCR_Msg_Title</source>
        <translation>Recognise Without AI?</translation>
    </message>
    <message>
        <source>IDS_OMBRA_ReRecognise_AIToNormalOCR_New_Msg</source>
        <translation>The information recognised with AI is replaced. Continue?</translation>
    </message>
    <message>
        <source>IDS_OMBRA_ReRecognise_AIUse_Msg</source>
        <translation>The file is recognised again with AI.</translation>
    </message>
    <message>
        <source>IDS_OMBRA_ReRecognise_ChangeOCR_Msg</source>
        <translation>Change the text recognition of the file?</translation>
    </message>
    <message>
        <source>IDS_OMBRA_ReRecognise_LinkPDF_Title</source>
        <translation>Make a Searchable PDF</translation>
    </message>
    <message>
        <source>IDS_OMBRA_ReRecognise_MulAIToNormalOCR_Msg_Title</source>
        <translation>Recognise the Files Without AI?</translation>
    </message>
    <message>
        <source>IDS_OpenAppPanel_OpenBtn_Title</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>IDS_OpenAppPanel_Title</source>
        <translation>Choose an Application</translation>
    </message>
    <message>
        <source>IDS_Open_NotOpenableFile_Message</source>
        <translation>The file cannot be opened.</translation>
    </message>
    <message>
        <source>IDS_Open_FileMissing_Message</source>
        <translation>The document's file is missing.</translation>
    </message>
    <message>
        <source>IDS_PAGESIZEUNIT_INCH</source>
        <translation>inch</translation>
    </message>
    <message>
        <source>IDS_PAGESIZEUNIT_MM</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>IDS_PAGESZCODE_A3Gannet</source>
        <translation>A3</translation>
    </message>
    <message>
        <source>IDS_PAGESZCODE_A4</source>
        <translation>A4</translation>
    </message>
    <message>
        <source>IDS_PAGESZCODE_A4Gannet</source>
        <translation>A4</translation>
    </message>
    <message>
        <source>IDS_PAGESZCODE_A5</source>
        <translation>A5</translation>
    </message>
    <message>
        <source>IDS_PAGESZCODE_A5Gannet</source>
        <translation>A5</translation>
    </message>
    <message>
        <source>IDS_PAGESZCODE_A6</source>
        <translation>A6</translation>
    </message>
    <message>
        <source>IDS_PAGESZCODE_A6Gannet</source>
        <translation>A6</translation>
    </message>
    <message>
        <source>IDS_PAGESZCODE_AUTO</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>IDS_PAGESZCODE_AUTOECO</source>
        <translation>Automatic (economy)</translation>
    </message>
    <message>
        <source>IDS_PAGESZCODE_AUTOMAXAREA</source>
        <translation>Automatic (largest area)</translation>
    </message>
    <message>
        <source>IDS_PAGESZCODE_B4Gannet</source>
        <translation>B4</translation>
    </message>
    <message>
        <source>IDS_PAGESZCODE_B5</source>
        <translation>B5</translation>
    </message>
    <message>
        <source>IDS_PAGESZCODE_B5Gannet</source>
        <translation>B5</translation>
    </message>
    <message>
        <source>IDS_PAGESZCODE_B6</source>
        <translation>B6</translation>
    </message>
    <message>
        <source>IDS_PAGESZCODE_B6Gannet</source>
        <translation>B6</translation>
    </message>
    <message>
        <source>IDS_PAGESZCODE_BUSINESSCARD</source>
        <translation>Business Card</translation>
    </message>
    <message>
        <source>IDS_PAGESZCODE_BUSINESSCARDGannet</source>
        <translation>Business Card</translation>
    </message>
    <message>
        <source>IDS_PAGESZCODE_DOUBLELETTERGannet</source>
        <translation>Double Letter</translation>
    </message>
    <message>
        <source>IDS_PAGESZCODE_LEGAL</source>
        <translation>Legal</translation>
    </message>
    <message>
        <source>IDS_PAGESZCODE_LEGALGannet</source>
        <translation>Legal</translation>
    </message>
    <message>
        <source>IDS_PAGESZCODE_LETTER</source>
        <translation>Letter</translation>
    </message>
    <message>
        <source>IDS_PAGESZCODE_LETTERGannet</source>
        <translation>Letter</translation>
    </message>
    <message>
        <source>IDS_PAGESZCODE_POSTCARD</source>
        <translation>Postcard</translation>
    </message>
    <message>
        <source>IDS_PAGESZCODE_POSTCARDGannet</source>
        <translation>Postcard</translation>
    </message>
    <message>
        <source>IDS_PAGE_COUNT_MSG</source>
        <translation>Pages</translation>
    </message>
    <message>
        <source>IDS_PAPERTYPE_BOOK</source>
        <translation>Book</translation>
    </message>
    <message>
        <source>IDS_PAPERTYPE_CUTSHEET</source>
        <translation>Sheets</translation>
    </message>
    <message>
        <source>IDS_PAPERTYPE_SPECIFIEDLATER</source>
        <translation>Choose later</translation>
    </message>
    <message>
        <source>IDS_PLEASE_USE_BROSWER</source>
        <translation>Use a web browser to continue.</translation>
    </message>
    <message>
        <source>IDS_POWEROFF_EIGHTHOUR</source>
        <translation>8 hours</translation>
    </message>
    <message>
        <source>IDS_POWEROFF_FOURHOUR</source>
        <translation>4 hours</translation>
    </message>
    <message>
        <source>IDS_POWEROFF_NONESLEEP</source>
        <translation>Never</translation>
    </message>
    <message>
        <source>IDS_POWEROFF_ONEHOUR</source>
        <translation>1 hour</translation>
    </message>
    <message>
        <source>IDS_POWEROFF_TWOHOUR</source>
        <translation>2 hours</translation>
    </message>
    <message>
        <source>IDS_PREFERENCEWND_BASIC_AUTOSTARTUP_OFF</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>IDS_PREFERENCEWND_BASIC_BTN_AUTOSTARTUP</source>
        <translation>Start automatically when you log in</translation>
    </message>
    <message>
        <source>IDS_PREFERENCEWND_CHANGECORRECTION_AE</source>
        <translation>Change the correction</translation>
    </message>
    <message>
        <source>IDS_PREFERENCEWND_CHANGECORRECTION_INFO_AE</source>
        <translation>The correction applies to the scans that follow.</translation>
    </message>
    <message>
        <source>IDS_PREFERENCEWND_DESCRIPTION_AUTOSTARTUP</source>
        <translation>Quvindra Zove starts when you log in, so the scanner is ready at once.</translation>
    </message>
    <message>
        <source>IDS_PREFERENCEWND_LABELIPADRESS</source>
        <translation>IP address:</translation>
    </message>
    <message>
        <source>IDS_PREFERENCEWND_LABELIPADRESSBACK</source>
        <translation>Secondary IP address:</translation>
    </message>
    <message>
        <source>IDS_PREFERENCEWND_LABELMETHOD</source>
        <translation>Method:</translation>
    </message>
    <message>
        <source>IDS_PREFERENCEWND_METHOD_AUTOGET</source>
        <translation>Obtain automatically</translation>
    </message>
    <message>
        <source>IDS_PREFERENCEWND_METHOD_MANUALLYGET</source>
        <translation>Enter manually</translation>
    </message>
    <message>
        <source>IDS_PREFERENCEWND_METHOD_PUBLICSERVERGET</source>
        <translation>Use a public time server</translation>
    </message>
    <message>
        <source>IDS_PREFERENCEWND_NETWORKTIMESET</source>
        <translation>Network time</translation>
    </message>
    <message>
        <source>IDS_PREFERENCEWND_NETWORKTIMESETWND</source>
        <translation>Network Time Settings</translation>
    </message>
    <message>
        <source>IDS_PREFERENCEWND_NETWORKTIMESET_DES</source>
        <translation>The scanner sets its clock from a time server.</translation>
    </message>
    <message>
        <source>IDS_PREFERENCEWND_NORMALMODE_DES</source>
        <translation>Choose a profile and press the scan button.</translation>
    </message>
    <message>
        <source>IDS_PREFERENCEWND_QUICKMODE_DES</source>
        <translation>Press the scan button to scan with the last profile.</translation>
    </message>
    <message>
        <source>IDS_PREFERENCEWND_SCANNER_TWENTYMINUTE_SLEEP_TIME</source>
        <translation>20 minutes</translation>
    </message>
    <message>
        <source>IDS_PREFERENCEWND_TITLE_AUTOSTARTUP</source>
        <translation>Automatic Start</translation>
    </message>
    <message>
        <source>IDS_PROFILE_DELETING_DES</source>
        <translation>Deleting the profile…</translation>
    </message>
    <message>
        <source>IDS_PROFILE_EXP_BTN_EXP</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>IDS_PROFILE_EXP_LABEL_SCANNER</source>
        <translation>Scanner:</translation>
    </message>
    <message>
        <source>IDS_PROFILE_EXP_LABEL_TITLE</source>
        <translation>Export Profiles</translation>
    </message>
    <message>
        <source>IDS_PROFILE_EXP_MSG_EXPORT</source>
        <translation>Export the selected profiles?</translation>
    </message>
    <message>
        <source>IDS_PROFILE_EXP_MSG_FOLDERNOACCESS</source>
        <translation>The folder cannot be written to.</translation>
    </message>
    <message>
        <source>IDS_PROFILE_EXP_MSG_FOLDERNOTEXIST</source>
        <translation>The folder does not exist.</translation>
    </message>
    <message>
        <source>IDS_PROFILE_EXP_MSG_NOSUPPORT</source>
        <translation>Some profiles cannot be exported.</translation>
    </message>
    <message>
        <source>IDS_PROFILE_EXP_MSG_NOSUPPORT_APPLIST</source>
        <translation>Profiles that open an application are exported without it.</translation>
    </message>
    <message>
        <source>IDS_PROFILE_EXP_MSG_NOSUPPORT_CLOUD</source>
        <translation>Profiles that save to a cloud service are exported without the service.</translation>
    </message>
    <message>
        <source>IDS_PROFILE_EXP_MSG_NOSUPPORT_FOLDER</source>
        <translation>Profiles that save to a folder are exported without the folder.</translation>
    </message>
    <message>
        <source>IDS_PROFILE_EXP_MSG_NOSUPPORT_TEXT</source>
        <translation>Some settings of the profiles cannot be exported.</translation>
    </message>
    <message>
        <source>IDS_PROFILE_EXP_MSG_RESET_SAVEFOLDER_WITHSYNCFOLDER</source>
        <translation>The save folder is reset to the synchronised folder %1.</translation>
    </message>
    <message>
        <source>IDS_PROFILE_EXP_MSG_SUCCESS</source>
        <translation>The profiles have been exported.</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMPEXP_BTN_BACK</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMPEXP_BTN_NEXT</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMPEXP_LABEL_ALLSELECT</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMPEXP_LABEL_EXP</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMPEXP_LABEL_EXPCHECK</source>
        <translation>Export profiles to a file</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMPEXP_LABEL_EXPIMPFFILE</source>
        <translation>Import profiles from a file</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMPEXP_LABEL_IMPFDEVICE</source>
        <translation>Import from a scanner</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMPEXP_LABEL_IMPFDEVICECHECK</source>
        <translation>Import profiles from a scanner</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMPEXP_LABEL_IMPFFILE</source>
        <translation>Import from a file</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMPEXP_LABEL_IMPFFILECHECK</source>
        <translation>Import profiles from a file</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMPEXP_LABEL_LABEL</source>
        <translation>Choose what to do:</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMPEXP_LABEL_SELDEVICE</source>
        <translation>Select a scanner:</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMPEXP_LABEL_SELPROFILE</source>
        <translation>Select profiles:</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMPEXP_LABEL_TITLE</source>
        <translation>Import or Export Profiles</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMPEXP_LABEL_WIN_TITLE</source>
        <translation>Import and Export</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMPFDEVICE_LABEL_EXPLANATION</source>
        <translation>The profiles of the selected scanner are copied here.</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMPFDEVICE_LABEL_FROMDEVICE</source>
        <translation>From scanner:</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMPFDEVICE_PLACEHOLD</source>
        <translation>Select a scanner</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMPFFILE_LABEL_EXPFILE</source>
        <translation>File:</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMPFFILE_LABEL_TITLE</source>
        <translation>Import from a File</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMPFFILE_PLACEHOLD</source>
        <translation>Choose a file</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMP_BTN_IMP</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMP_MSG_CP_NETWORK_CONNECTION_FAILED_TEXT</source>
        <translation>The cloud profiles could not be imported. Check the network connection.</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMP_MSG_DISKFULL</source>
        <translation>There is not enough disk space to import the profiles.</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMP_MSG_FAILED</source>
        <translation>The profiles could not be imported.</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMP_MSG_FILENOACCESS</source>
        <translation>The file cannot be read.</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMP_MSG_FILENOTEXIST</source>
        <translation>The file does not exist.</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMP_MSG_IMPORT</source>
        <translation>Import the selected profiles?</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMP_MSG_MAILSENDLAUNCHER_SHOULD_FIRMUP_TEXT</source>
        <translation>Update the scanner's firmware to import profiles that send email.</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMP_MSG_NETWORK_CONNECTION_FAILED_TEXT</source>
        <translation>The profiles could not be imported. Check the network connection.</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMP_MSG_NOSUPPORT_SP_TEXT</source>
        <translation>Some profiles are not supported by this scanner and were not imported.</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMP_MSG_NOSUPPORT_TEXT</source>
        <translation>Some settings are not supported and were not imported.</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMP_MSG_OUTOFCOUNT</source>
        <translation>Too many profiles: the scanner has room for %1 more, and %2 are checked.</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMP_MSG_POST_CLOUD_PROFILES_TIMEOUT_TEXT</source>
        <translation>Sending the cloud profiles timed out.</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMP_MSG_QVACCOUNT_NOT_SIGNIN_TEXT</source>
        <translation>Sign in to your Quvindra account to import cloud profiles.</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMP_MSG_SCAN2MAIL_SHOULD_FIRMUP_TEXT</source>
        <translation>Update the scanner's firmware to import profiles that scan to email.</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMP_MSG_SUCCESS</source>
        <translation>The profiles have been imported.</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMP_MSG_SUCCESS_MODIFY</source>
        <translation>The profiles have been imported; some settings were changed.</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMP_SELECT_ACTION_HINT_INFO_TEXT</source>
        <translation>Choose whether to import from a file or from a scanner.</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMP_TOOLTIP_MAILSENDLAUNCHER_SHOULD_FIRMUP_TEXT</source>
        <translation>Needs a firmware update of the scanner.</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMP_TOOLTIP_QVACCOUNT_NOT_SIGNIN_TEXT</source>
        <translation>Sign in to your Quvindra account first.</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMP_TOOLTIP_SCAN2MAIL_SHOULD_FIRMUP_TEXT</source>
        <translation>Needs a firmware update of the scanner.</translation>
    </message>
    <message>
        <source>IDS_PROFILE_WAITWND_SETTINGSHOW</source>
        <translation>Loading the settings…</translation>
    </message>
    <message>
        <source>IDS_ProgressWnd_CancelBtn_Title</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>IDS_ProgressWnd_DownloadQcloudFileToLocalStatus</source>
        <translation>Downloading files from the cloud…</translation>
    </message>
    <message>
        <source>IDS_ProgressWnd_DownloadQcloudFileToLocalStatus_Unit</source>
        <translation>files</translation>
    </message>
    <message>
        <source>IDS_ProgressWnd_ExtensionAppOpening</source>
        <translation>Opening the application…</translation>
    </message>
    <message>
        <source>IDS_ProgressWnd_HintInfo_CleanTrash</source>
        <translation>Emptying the Trash…</translation>
    </message>
    <message>
        <source>IDS_ProgressWnd_HintInfo_MoveFolder</source>
        <translation>Moving the folder…</translation>
    </message>
    <message>
        <source>IDS_ProgressWnd_HintInfo_RemoveFolder</source>
        <translation>Removing the folder…</translation>
    </message>
    <message>
        <source>IDS_ProgressWnd_HintInfo_addfile</source>
        <translation>Adding files…</translation>
    </message>
    <message>
        <source>IDS_ProgressWnd_HintInfo_backfile</source>
        <translation>Restoring files…</translation>
    </message>
    <message>
        <source>IDS_ProgressWnd_HintInfo_copyfile</source>
        <translation>Copying files…</translation>
    </message>
    <message>
        <source>IDS_ProgressWnd_HintInfo_movefile</source>
        <translation>Moving files…</translation>
    </message>
    <message>
        <source>IDS_ProgressWnd_HintInfo_rawDataDelete</source>
        <translation>Deleting the original scan data…</translation>
    </message>
    <message>
        <source>IDS_ProgressWnd_HintInfo_removefile</source>
        <translation>Deleting files…</translation>
    </message>
    <message>
        <source>IDS_ProgressWnd_HintInfo_removetrashfile</source>
        <translation>Deleting files from the Trash…</translation>
    </message>
    <message>
        <source>IDS_ProgressWnd_HintInfo_renamefile</source>
        <translation>Renaming files…</translation>
    </message>
    <message>
        <source>IDS_ProgressWnd_HintInfo_switchDraftType</source>
        <translation>Changing the document type…</translation>
    </message>
    <message>
        <source>IDS_ProgressWnd_Title_CreateUserFolder</source>
        <translation>Creating Folder</translation>
    </message>
    <message>
        <source>IDS_ProgressWnd_Title_RemoveUserFolder</source>
        <translation>Removing Folder</translation>
    </message>
    <message>
        <source>IDS_ProgressWnd_Title_UpdaterFolder</source>
        <translation>Updating Folder</translation>
    </message>
    <message>
        <source>IDS_Progress_Msg</source>
        <translation>Processing…</translation>
    </message>
    <message>
        <source>IDS_QCloudBTN_Retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>IDS_QCloudBTN_SAVE</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>IDS_QCloud_Confirm_DeleteFileInQcloud</source>
        <translation>The selected files are deleted from Quvindra Cloud. Delete them?</translation>
    </message>
    <message>
        <source>IDS_QCloud_Err_MultiTypeFileHandle</source>
        <translation>Files of different document types cannot be handled together.</translation>
    </message>
    <message>
        <source>IDS_QCloud_Err_SelectedFolderPathOver1024</source>
        <translation>The path of the selected folder is too long.</translation>
    </message>
    <message>
        <source>IDS_QCloud_MainMenu_View_Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>IDS_QCloud_Menu_File_PDFSearch</source>
        <translation>Search in PDF</translation>
    </message>
    <message>
        <source>IDS_QCloud_Menu_File_Rename</source>
        <translation>Rename…</translation>
    </message>
    <message>
        <source>IDS_QCloud_Menu_File_ResaveDataToCloudService</source>
        <translation>Save to the Cloud Service Again</translation>
    </message>
    <message>
        <source>IDS_QCloud_Menu_File_SaveDataToCloudService</source>
        <translation>Save to the Cloud Service</translation>
    </message>
    <message>
        <source>IDS_QCloud_Menu_File_SaveFileToFolder</source>
        <translation>Save to a Folder…</translation>
    </message>
    <message>
        <source>IDS_QCloud_Sidebar_Cloud</source>
        <translation>Quvindra Cloud</translation>
    </message>
    <message>
        <source>IDS_QCloud_Sidebar_DocType</source>
        <translation>Document Types</translation>
    </message>
    <message>
        <source>IDS_QCloud_Sidebar_Document</source>
        <translation>Documents</translation>
    </message>
    <message>
        <source>IDS_QCloud_Sidebar_NameCard</source>
        <translation>Business Cards</translation>
    </message>
    <message>
        <source>IDS_QCloud_Sidebar_Photo</source>
        <translation>Photos</translation>
    </message>
    <message>
        <source>IDS_QCloud_Sidebar_Receipt</source>
        <translation>Receipts</translation>
    </message>
    <message>
        <source>IDS_QCloud_Sidebar_SendFailed</source>
        <translation>Not Sent</translation>
    </message>
    <message>
        <source>IDS_QCloud_Sidebar_SendWait</source>
        <translation>Waiting to Send</translation>
    </message>
    <message>
        <source>IDS_QCloud_Sidebar_Sended</source>
        <translation>Sent</translation>
    </message>
    <message>
        <source>IDS_QUVINDRA_ACCOUNT</source>
        <translation>Quvindra account</translation>
    </message>
    <message>
        <source>IDS_QUVINDRA_DEVICETYPE</source>
        <translation>Scanner type</translation>
    </message>
    <message>
        <source>IDS_RECEIPT_AMOUNT</source>
        <translation>Amount</translation>
    </message>
    <message>
        <source>IDS_RECEIPT_CARDNUM</source>
        <translation>Card number</translation>
    </message>
    <message>
        <source>IDS_RECEIPT_CARDTYPE</source>
        <translation>Card type</translation>
    </message>
    <message>
        <source>IDS_RECEIPT_CURRENCY</source>
        <translation>Currency</translation>
    </message>
    <message>
        <source>IDS_RECEIPT_DUEDATE</source>
        <translation>Due date</translation>
    </message>
    <message>
        <source>IDS_RECEIPT_PAYMENTMETHOD</source>
        <translation>Payment method</translation>
    </message>
    <message>
        <source>IDS_RECEIPT_RECEIPTDATE</source>
        <translation>Receipt date</translation>
    </message>
    <message>
        <source>IDS_RECEIPT_RECEIPTDATE_AE</source>
        <translation>Receipt date</translation>
    </message>
    <message>
        <source>IDS_RECEIPT_REFNO</source>
        <translation>Reference number</translation>
    </message>
    <message>
        <source>IDS_RECEIPT_SCANDATE</source>
        <translation>Scan date</translation>
    </message>
    <message>
        <source>IDS_RECEIPT_TAX</source>
        <translation>Tax</translation>
    </message>
    <message>
        <source>IDS_RECEIPT_TERMS</source>
        <translation>Payment terms</translation>
    </message>
    <message>
        <source>IDS_RECEIPT_VENDOR</source>
        <translation>Vendor</translation>
    </message>
    <message>
        <source>IDS_REGISTER_DATE</source>
        <translation>Date added</translation>
    </message>
    <message>
        <source>IDS_RESOLUTION_SAUTORESO</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>IDS_RESOLUTION_SHIGH</source>
        <translation>Super Fine</translation>
    </message>
    <message>
        <source>IDS_RESOLUTION_SLOW</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>IDS_RESOLUTION_SNORMAL</source>
        <translation>Fine</translation>
    </message>
    <message>
        <source>IDS_RESOLUTION_SVERYHIGH</source>
        <translation>Excellent</translation>
    </message>
    <message>
        <source>IDS_RESOURCE_LANG_ID</source>
        <translation>en</translation>
    </message>
    <message>
        <source>IDS_RIGHTMOUSEDOWN_PROFILE_ADD</source>
        <translation>New Profile…</translation>
    </message>
    <message>
        <source>IDS_RIGHTMOUSEDOWN_PROFILE_COPY</source>
        <translation>Copy Profile</translation>
    </message>
    <message>
        <source>IDS_RIGHTMOUSEDOWN_PROFILE_DELETE</source>
        <translation>Delete Profile</translation>
    </message>
    <message>
        <source>IDS_RIGHTMOUSEDOWN_PROFILE_EDIT</source>
        <translation>Edit Profiles…</translation>
    </message>
    <message>
        <source>IDS_R_AUTO_TAMARACK</source>
        <translation>Set per sheet</translation>
    </message>
    <message>
        <source>IDS_R_CONTINUESCAN_MANUAL_OFF</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>IDS_R_CONTINUESCAN_MANUAL_OFF_DESC</source>
        <translation>The scan ends when the loaded sheets are scanned.</translation>
    </message>
    <message>
        <source>IDS_R_CONTINUESCAN_MANUAL_ON</source>
        <translation>On</translation>
    </message>
    <message>
        <source>IDS_R_CONTINUESCAN_MANUAL_ON_DESC</source>
        <translation>After the loaded sheets you can load more and continue.</translation>
    </message>
    <message>
        <source>IDS_R_DESTINATIONNETWORKFOLDER</source>
        <translation>Network folder</translation>
    </message>
    <message>
        <source>IDS_R_FILEFORMAT_SINGLEPDF</source>
        <translation>One PDF file</translation>
    </message>
    <message>
        <source>IDS_R_FILEFORMAT_SPILTPDF</source>
        <translation>Split PDF files</translation>
    </message>
    <message>
        <source>IDS_R_MENUSETTING_TOOLTIP</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>IDS_R_OFFICEIMAGEQUALITY_HIGH</source>
        <translation>High</translation>
    </message>
    <message>
        <source>IDS_R_OFFICEIMAGEQUALITY_LOW</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>IDS_R_OFFICEIMAGEQUALITY_MIDDLE</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>IDS_ReRecogniseAlert_CheckBox_SearchablePDF</source>
        <translation>Make searchable PDF files</translation>
    </message>
    <message>
        <source>IDS_RightClickMenu_File_Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>IDS_RightClickMenu_File_ImageSave</source>
        <translation>Save Images…</translation>
    </message>
    <message>
        <source>IDS_RightClickMenu_File_Open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>IDS_RightClickMenu_File_OpenFromProgram</source>
        <translation>Open With</translation>
    </message>
    <message>
        <source>IDS_RightClickMenu_File_OutputCardAndReceiptInfo_Error_SAVE_FAILED</source>
        <translation>The file could not be saved.</translation>
    </message>
    <message>
        <source>IDS_RightClickMenu_File_OutputCardInfo</source>
        <translation>Business Card Data</translation>
    </message>
    <message>
        <source>IDS_RightClickMenu_File_OutputCardInfo_Error_FILE_TYPE_ERROR</source>
        <translation>The selected files are not business cards.</translation>
    </message>
    <message>
        <source>IDS_RightClickMenu_File_OutputCardInfo_Error_GET_FILE_FAILED</source>
        <translation>The information of the files could not be read.</translation>
    </message>
    <message>
        <source>IDS_RightClickMenu_File_OutputCardInfo_Error_NOERROR</source>
        <translation>The file has been saved.</translation>
    </message>
    <message>
        <source>IDS_RightClickMenu_File_OutputCardInfo_Error_PARAM</source>
        <translation>The information could not be exported.</translation>
    </message>
    <message>
        <source>IDS_RightClickMenu_File_OutputCardInfo_OpenPanel_prompt</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>IDS_RightClickMenu_File_OutputInvoiceInfo</source>
        <translation>Export Invoice Information</translation>
    </message>
    <message>
        <source>IDS_RightClickMenu_File_OutputReceiptInfo</source>
        <translation>Receipt Data</translation>
    </message>
    <message>
        <source>IDS_RightClickMenu_Folder_Delete</source>
        <translation>Delete Folder</translation>
    </message>
    <message>
        <source>IDS_RightClickMenu_Tag_ChangeTagName</source>
        <translation>Rename Label</translation>
    </message>
    <message>
        <source>IDS_RightClickMenu_Tag_DeleteTag</source>
        <translation>Delete Label</translation>
    </message>
    <message>
        <source>IDS_RightMenu_File_RevealInFinder</source>
        <translation>Show in Folder</translation>
    </message>
    <message>
        <source>IDS_RightSubMenu_AppStore_Title</source>
        <translation>Find an Application…</translation>
    </message>
    <message>
        <source>IDS_RightSubMenu_DefaultApp_Title</source>
        <translation>Default Application</translation>
    </message>
    <message>
        <source>IDS_RightSubMenu_GettingAppList_Title</source>
        <translation>Finding applications…</translation>
    </message>
    <message>
        <source>IDS_RightSubMenu_NoSupportApp_Title</source>
        <translation>None</translation>
    </message>
    <message>
        <source>IDS_RightSubMenu_Other_Title</source>
        <translation>Other…</translation>
    </message>
    <message>
        <source>IDS_SCANMODE_COMMON</source>
        <translation>Normal scan</translation>
    </message>
    <message>
        <source>IDS_SCANMODE_ESCAN</source>
        <translation>Continuous scan</translation>
    </message>
    <message>
        <source>IDS_SCANNER_DEVICEOFF</source>
        <translation>The scanner is off.</translation>
    </message>
    <message>
        <source>IDS_NETWORK</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>IDS_SCANTYPE_DUPLEX</source>
        <translation>Duplex Scan</translation>
    </message>
    <message>
        <source>IDS_SCANTYPE_SIMPLEX</source>
        <translation>Simplex Scan</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_ADDQUVINDRA</source>
        <translation>Add Scanner</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_BATTERYLOW</source>
        <translation>The battery is low.</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_COLMODE_AUTO</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_COLMODE_BLACKANDWHRITE</source>
        <translation>B&amp;W</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_COLMODE_COLOR</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_COLMODE_GRAY</source>
        <translation>Gray</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_CONFIG_BUTTON</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_CONFIG_TITLE1</source>
        <translation>Scan Settings</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_CONFIG_TITLE_NOTAUTO</source>
        <translation>Scan Settings (manual)</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_CONTINUE_KEEPON</source>
        <translation>Keep scanning</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_CONTINUE_MANUAL</source>
        <translation>Continue manually</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_CONTINUE_NOMAL</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_DISSCANABLE</source>
        <translation>Scanning is not available.</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_DOCTYPE_TITLE_BUSINESSCARD</source>
        <translation>Business Cards</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_DOCTYPE_TITLE_DOCUMENT</source>
        <translation>Documents</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_DOCTYPE_TITLE_PHOTO</source>
        <translation>Photos</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_DOCTYPE_TITLE_RECEIPT</source>
        <translation>Receipts</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_DOCTYPE_TITLE_UNCLASSIFIED</source>
        <translation>Unclassified</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_DisableScanButton_INFO</source>
        <translation>The scan button is not available now.</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_INSEARCHING</source>
        <translation>Searching for scanners…</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_NODEVICE_BUTTON_OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_RESOLUTION_SAUTORESO</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_RESOLUTION_SHIGH</source>
        <translation>Better</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_RESOLUTION_SLOW</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_RESOLUTION_SNORMAL</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_RESOLUTION_SVERYHIGH</source>
        <translation>Best</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_SCANABLE</source>
        <translation>Ready to scan.</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_SCANTYPE_DUPLEX</source>
        <translation>Both sides</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_SCANTYPE_SIMPLEX</source>
        <translation>One side</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_SETTING_SAVE</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_TITLE_COLOR</source>
        <translation>Colour mode</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_TITLE_QUALITY</source>
        <translation>Image quality</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_TITLE_SCANMODE</source>
        <translation>Scan mode</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_TITLE_SCANNERLIST</source>
        <translation>Scanners</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_TITLE_SCANSIDE</source>
        <translation>Sides</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_TOOLTIP_ALERT_DETAIL</source>
        <translation>Show details</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_TOOLTIP_PROFILEPAGEBTN_NEXT</source>
        <translation>Next profiles</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_TOOLTIP_PROFILEPAGEBTN_PRE</source>
        <translation>Previous profiles</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_TOOLTIP_PROFILE_ADD</source>
        <translation>Add a profile</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_TOOLTIP_PROFILE_ADD_DISABLE</source>
        <translation>A profile cannot be added now.</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_TOOLTIP_PROFILE_ADD_MAX</source>
        <translation>The maximum number of profiles has been reached.</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_TOOLTIP_PROFILE_ADD_MAX_HARRIER</source>
        <translation>This scanner holds the maximum number of profiles.</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_TOOLTIP_PROFILE_COLOR</source>
        <translation>Colour mode</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_TOOLTIP_PROFILE_CONTINUESCAN</source>
        <translation>Continuous scanning</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_TOOLTIP_PROFILE_EDIT</source>
        <translation>Edit the profile</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_TOOLTIP_PROFILE_EDIT_DISABLE</source>
        <translation>The profile cannot be edited now.</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_TOOLTIP_PROFILE_RESOLUTIONS</source>
        <translation>Image quality</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_TOOLTIP_PROFILE_SIDE</source>
        <translation>Sides to scan</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_TOOLTIP_SCAN</source>
        <translation>Start scanning</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_TOOLTIP_SCANNERSTATE</source>
        <translation>Scanner status</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_TOOLTIP_SCANSELECT</source>
        <translation>Select a scanner</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_TOOLTIP_SCAN_CLOUD_MODE</source>
        <translation>The scanner is in cloud mode.</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_TOOLTIP_SCAN_DISABLE</source>
        <translation>Scanning is not available now.</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_TOOLTIP_SCAN_LOCAL_MODE</source>
        <translation>The scanner saves to this computer.</translation>
    </message>
    <message>
        <source>IDS_SCANVIEW_WINDOW_TITLE</source>
        <translation>Scan</translation>
    </message>
    <message>
        <source>IDS_SEARCHABLEPDF</source>
        <translation>Searchable PDF</translation>
    </message>
    <message>
        <source>IDS_SEMICOLON</source>
        <translation>;</translation>
    </message>
    <message>
        <source>IDS_SETTING_ACCOUNT</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>IDS_SETTING_ACCOUNT_DES</source>
        <translation>Sign in to your Quvindra account to use the cloud services.</translation>
    </message>
    <message>
        <source>IDS_SETTING_ACCOUNT_LOGIN</source>
        <translation>Sign In</translation>
    </message>
    <message>
        <source>IDS_SETTING_ACCOUNT_MFA</source>
        <translation>Two-step verification</translation>
    </message>
    <message>
        <source>IDS_SETTING_ACCOUNT_SET_ACCOUNTNAME</source>
        <translation>Account name:</translation>
    </message>
    <message>
        <source>IDS_SETTING_ACCOUNT_TOOLTIP</source>
        <translation>Account settings</translation>
    </message>
    <message>
        <source>IDS_SETTING_APPLICATION</source>
        <translation>Applications</translation>
    </message>
    <message>
        <source>IDS_SETTING_APPLICATION_TOOLTIP</source>
        <translation>Application settings</translation>
    </message>
    <message>
        <source>IDS_SETTING_AUTOSTART</source>
        <translation>Open the scan window when a scanner is connected</translation>
    </message>
    <message>
        <source>IDS_SETTING_CERTIFICATE_ENTRY</source>
        <translation>Install Certificates</translation>
    </message>
    <message>
        <source>IDS_SETTING_CERTIFICATE_ENTRY_DES</source>
        <translation>Install the certificates the scanner needs on your network.</translation>
    </message>
    <message>
        <source>IDS_SETTING_CHANGECORRECTION</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>IDS_SETTING_CHANGING_DES</source>
        <translation>The data is moved to the new folder.</translation>
    </message>
    <message>
        <source>IDS_SETTING_CHANGING_NOMOVE_DES</source>
        <translation>The data stays in the current folder.</translation>
    </message>
    <message>
        <source>IDS_SETTING_CHOOSEFILE</source>
        <translation>Choose File…</translation>
    </message>
    <message>
        <source>IDS_SETTING_CORRECTION_INFO</source>
        <translation>Corrections are applied to every scan.</translation>
    </message>
    <message>
        <source>IDS_SETTING_CORRECTION_TITLE</source>
        <translation>Corrections</translation>
    </message>
    <message>
        <source>IDS_SETTING_CORRECTION_TITLE_MSG</source>
        <translation>Choose the corrections to apply.</translation>
    </message>
    <message>
        <source>IDS_SETTING_CURRENCY_AUD</source>
        <translation>Australian dollar (AUD)</translation>
    </message>
    <message>
        <source>IDS_SETTING_CURRENCY_BRL</source>
        <translation>Brazilian real (BRL)</translation>
    </message>
    <message>
        <source>IDS_SETTING_CURRENCY_CAD</source>
        <translation>Canadian dollar (CAD)</translation>
    </message>
    <message>
        <source>IDS_SETTING_CURRENCY_CNY</source>
        <translation>Chinese yuan (CNY)</translation>
    </message>
    <message>
        <source>IDS_SETTING_CURRENCY_EUR</source>
        <translation>Euro (EUR)</translation>
    </message>
    <message>
        <source>IDS_SETTING_CURRENCY_GBP</source>
        <translation>Pound sterling (GBP)</translation>
    </message>
    <message>
        <source>IDS_SETTING_CURRENCY_JPY</source>
        <translation>Japanese yen (JPY)</translation>
    </message>
    <message>
        <source>IDS_SETTING_CURRENCY_KRW</source>
        <translation>Korean won (KRW)</translation>
    </message>
    <message>
        <source>IDS_SETTING_CURRENCY_MXN</source>
        <translation>Mexican peso (MXN)</translation>
    </message>
    <message>
        <source>IDS_SETTING_CURRENCY_RUB</source>
        <translation>Russian rouble (RUB)</translation>
    </message>
    <message>
        <source>IDS_SETTING_CURRENCY_SGD</source>
        <translation>Singapore dollar (SGD)</translation>
    </message>
    <message>
        <source>IDS_SETTING_CURRENCY_TWD</source>
        <translation>New Taiwan dollar (TWD)</translation>
    </message>
    <message>
        <source>IDS_SETTING_CURRENCY_USD</source>
        <translation>US dollar (USD)</translation>
    </message>
    <message>
        <source>IDS_SETTING_CUSTOM_DES</source>
        <translation>Set your own values.</translation>
    </message>
    <message>
        <source>IDS_SETTING_CUSTOM_TITLE</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>IDS_SETTING_DATASYNC_CLOUD_ACCOUNT_SETTING_BTN_TITLE</source>
        <translation>Set Up</translation>
    </message>
    <message>
        <source>IDS_SETTING_DATASYNC_CLOUD_ACCOUNT_SETTING_TITLE</source>
        <translation>Cloud Account</translation>
    </message>
    <message>
        <source>IDS_SETTING_DATASYNC_CLOUD_ACCOUNT_SETTING_TITLE_TIP</source>
        <translation>Set up the account used to synchronise data.</translation>
    </message>
    <message>
        <source>IDS_SETTING_DATASYNC_CLOUD_ACCOUNT_SETTING_TXT</source>
        <translation>Account:</translation>
    </message>
    <message>
        <source>IDS_SETTING_DATASYNC_SERVICE_LOGIN_SETTING_TITLE</source>
        <translation>Service Sign-in</translation>
    </message>
    <message>
        <source>IDS_SETTING_DATASYNC_SERVICE_LOGIN_SETTING_TITLE_TIP</source>
        <translation>Sign in to the service that stores your data.</translation>
    </message>
    <message>
        <source>IDS_SETTING_DATASYNC_SERVICE_REMOVE_MSGTITLE</source>
        <translation>Remove the service?</translation>
    </message>
    <message>
        <source>IDS_SETTING_DATASYNC_SERVICE_USE_TITLE_TIP</source>
        <translation>Choose the service to synchronise with.</translation>
    </message>
    <message>
        <source>IDS_SETTING_DATASYNC_SETTING</source>
        <translation>Synchronisation</translation>
    </message>
    <message>
        <source>IDS_SETTING_FOLDER_EX</source>
        <translation>Folder:</translation>
    </message>
    <message>
        <source>IDS_SETTING_FOLDER_TITLE</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>IDS_SETTING_GENERAL</source>
        <translation>General</translation>
    </message>
    <message>
        <source>IDS_SETTING_GENERAL_TOOLTIP</source>
        <translation>General settings</translation>
    </message>
    <message>
        <source>IDS_SETTING_MFA_CODE</source>
        <translation>Verification code:</translation>
    </message>
    <message>
        <source>IDS_SETTING_MFA_DES</source>
        <translation>Enter the verification code sent to you.</translation>
    </message>
    <message>
        <source>IDS_SETTING_MFA_GETCODE</source>
        <translation>Send Code</translation>
    </message>
    <message>
        <source>IDS_SETTING_MFA_TITLE</source>
        <translation>Two-Step Verification</translation>
    </message>
    <message>
        <source>IDS_SETTING_NETWORK_DES</source>
        <translation>Settings for the scanner's network connection.</translation>
    </message>
    <message>
        <source>IDS_SETTING_NETWORK_EX</source>
        <translation>Network:</translation>
    </message>
    <message>
        <source>IDS_SETTING_NETWORK_RESTORE</source>
        <translation>Restore Defaults</translation>
    </message>
    <message>
        <source>IDS_SETTING_NETWORK_TITLE</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>IDS_SETTING_NOTICERESULT</source>
        <translation>Notify me of the result</translation>
    </message>
    <message>
        <source>IDS_SETTING_OCR</source>
        <translation>Text Recognition</translation>
    </message>
    <message>
        <source>IDS_SETTING_OCR_LABEL</source>
        <translation>Recognition language:</translation>
    </message>
    <message>
        <source>IDS_SETTING_OCR_RECEIPT_LABEL</source>
        <translation>Receipt language:</translation>
    </message>
    <message>
        <source>IDS_SETTING_OCR_TOOLTIP</source>
        <translation>Text recognition settings</translation>
    </message>
    <message>
        <source>IDS_SETTING_RAWDATASAVE</source>
        <translation>Keep the original scan data</translation>
    </message>
    <message>
        <source>IDS_SETTING_RAWDATASAVE_OFF</source>
        <translation>Don't keep the original scan data</translation>
    </message>
    <message>
        <source>IDS_SETTING_RAWDATA_DEL</source>
        <translation>Delete Original Data</translation>
    </message>
    <message>
        <source>IDS_SETTING_RAWDATA_DELTING</source>
        <translation>Deleting the original scan data…</translation>
    </message>
    <message>
        <source>IDS_SETTING_RAWDATA_DEL_ERR</source>
        <translation>The original scan data could not be deleted.</translation>
    </message>
    <message>
        <source>IDS_SETTING_RECEIPTSETTING</source>
        <translation>Receipt Settings</translation>
    </message>
    <message>
        <source>IDS_SETTING_RECEIPTSETTING_CUSTOM</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>IDS_SETTING_RECEIPTSETTING_DEFAULT</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>IDS_SETTING_RECEIPTSETTING_DES</source>
        <translation>Choose the currency and tax settings for receipts.</translation>
    </message>
    <message>
        <source>IDS_MultiTax_TITLE</source>
        <translation>Taxes</translation>
    </message>
    <message>
        <source>IDS_MultiTax_DES</source>
        <translation>Name up to five taxes that receipts can show, and choose the ones to use.</translation>
    </message>
    <message>
        <source>IDS_PREFERENCES_PAGE_NOT_AVAILABLE</source>
        <translation>These settings are not available in this version of Quvindra Zove.</translation>
    </message>
    <message>
        <source>IDS_MSG_VERSIONERR</source>
        <translation>Quvindra Zove is out of date. Update it to use this scanner.</translation>
    </message>
    <message>
        <source>IDS_AddTag_Placeholder_Name</source>
        <translation>Tag name</translation>
    </message>
    <message>
        <source>IDS_SETTING_SCANNER</source>
        <translation>Scanner</translation>
    </message>
    <message>
        <source>IDS_SETTING_SCANNER_AUTOPOWEROFFDES</source>
        <translation>The scanner turns off when it is not used for the time chosen.</translation>
    </message>
    <message>
        <source>IDS_SETTING_SCANNER_BTNAUTOPOWEROFF</source>
        <translation>Automatic Power Off…</translation>
    </message>
    <message>
        <source>IDS_SETTING_SCANNER_BTNUPDATE</source>
        <translation>Update…</translation>
    </message>
    <message>
        <source>IDS_SETTING_SCANNER_CONSUMABLE</source>
        <translation>Consumables</translation>
    </message>
    <message>
        <source>IDS_SETTING_SCANNER_CONSUMABLEDES</source>
        <translation>Check and reset the counts of the consumables.</translation>
    </message>
    <message>
        <source>IDS_SETTING_SCANNER_DETAIL</source>
        <translation>Details…</translation>
    </message>
    <message>
        <source>IDS_SETTING_SCANNER_FIRMWAREVERSION</source>
        <translation>Firmware version:</translation>
    </message>
    <message>
        <source>IDS_SETTING_SCANNER_INFORMATION</source>
        <translation>Scanner Information</translation>
    </message>
    <message>
        <source>IDS_SETTING_SCANNER_IPADDRESS</source>
        <translation>IP Address</translation>
    </message>
    <message>
        <source>IDS_SETTING_SCANNER_IPADDRESS_DES</source>
        <translation>Connect to a scanner by its IP address.</translation>
    </message>
    <message>
        <source>IDS_SETTING_SCANNER_MODELNAME</source>
        <translation>Model:</translation>
    </message>
    <message>
        <source>IDS_SETTING_SCANNER_NAME</source>
        <translation>Scanner name:</translation>
    </message>
    <message>
        <source>IDS_SETTING_SCANNER_PROFILESYNC_TITLE</source>
        <translation>Profile Synchronisation</translation>
    </message>
    <message>
        <source>IDS_SETTING_SCANNER_TOOLTIP</source>
        <translation>Scanner settings</translation>
    </message>
    <message>
        <source>IDS_SETTING_SCANNER_TXTPROFILESYNC_TITLE</source>
        <translation>Synchronise profiles with the scanner</translation>
    </message>
    <message>
        <source>IDS_SETTING_SCANNER_WIRELESSSETUP</source>
        <translation>Wi-Fi Setup</translation>
    </message>
    <message>
        <source>IDS_SETTING_SCANNER_WIRELESSSETUPDES</source>
        <translation>Set up the Wi-Fi connection of the scanner.</translation>
    </message>
    <message>
        <source>IDS_SETTING_SHOWSCANWINDOW</source>
        <translation>Show the scanned files in Quvindra Zove after a scan</translation>
    </message>
    <message>
        <source>IDS_SETTING_SHOWSCANWINDOW_TITLE</source>
        <translation>Scan Window</translation>
    </message>
    <message>
        <source>IDS_SETTING_TITLE_ADD</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>IDS_SETTING_TITLE_APPLIST</source>
        <translation>Applications</translation>
    </message>
    <message>
        <source>IDS_SETTING_TITLE_CHANGE</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>IDS_SETTING_TITLE_CHOOSE</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>IDS_SETTING_TITLE_DELETE</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>IDS_SETTING_USERSUPPORT</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>IDS_SETTING_USERSUPPORT_TOOLTIP</source>
        <translation>Support settings</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_ACCOUNT_CHANGE_DEVICE</source>
        <translation>Change Scanner</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_ACCOUNT_FORGET_PSW_DES</source>
        <translation>Forgot your password?</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_ACCOUNT_HERE</source>
        <translation>here</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_ACCOUNT_NAME_EX</source>
        <translation>Email address:</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_ACCOUNT_PSW_EX</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_ACCOUNT_REGISTER_CHOICE</source>
        <translation>Create an account</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_ACCOUNT_SIGNIN</source>
        <translation>Sign In</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_ACCOUNT_SIGNOUT</source>
        <translation>Sign Out</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_AUTH</source>
        <translation>Authorisation</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_AUTH_REMOVE</source>
        <translation>Remove Authorisation</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_DES</source>
        <translation>Settings of your account and scanners.</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_DEVICE_CHOOSE</source>
        <translation>Choose a scanner:</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_INVALID_ACCOUNT</source>
        <translation>The account is not valid.</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_JOINIMPROVMENT</source>
        <translation>Join the improvement programme</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_JOINIMPROVMENT_DES</source>
        <translation>Send anonymous usage data to help improve Quvindra Zove.</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_JOINIMPROVMENT_TITLE</source>
        <translation>Improvement Programme</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_MSG</source>
        <translation>Warn me when another user of the scanner has the same name</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_POLICY</source>
        <translation>Privacy Policy</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_POLICY_BEFORE</source>
        <translation>Read the</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_QCLOUD_ACCEPT</source>
        <translation>Accept</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_QCLOUD_BEFORE_DES</source>
        <translation>Before using Quvindra Cloud, read and accept its terms.</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_QCLOUD_DES</source>
        <translation>Quvindra Cloud keeps your scans and makes them available on all your devices.</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_QCLOUD_DES2</source>
        <translation>Your scans are sent to Quvindra Cloud as they are made.</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_QCLOUD_NOTIFY_DES</source>
        <translation>Notify me when:</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_QCLOUD_NOTIFY_SCANDATAERROR</source>
        <translation>Scanned data could not be processed</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_QCLOUD_NOTIFY_SCANDATAFINISH</source>
        <translation>Scanned data has been processed</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_QCLOUD_NOTIFY_SCANDATAREGISTER</source>
        <translation>Scanned data has been added</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_QCLOUD_NOTIFY_SCANDATASAVE</source>
        <translation>Scanned data has been saved</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_QCLOUD_OCRPAGE</source>
        <translation>Pages recognised this month:</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_QCLOUD_OCRPAGE_EX</source>
        <translation>Pages recognised:</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_QCLOUD_TITLE</source>
        <translation>Quvindra Cloud</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_QCLOUD_USE</source>
        <translation>Use Quvindra Cloud</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_SERNUMBEREX</source>
        <translation>Serial number:</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_SET_DES</source>
        <translation>Set the user name and colour shown on the scanner.</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_SET_SAMENAME_DESC</source>
        <translation>Before a name is saved, the scanner is asked whether another of its users has it.</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_SET_TITLE</source>
        <translation>User Settings</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_SET_USERCOLOR</source>
        <translation>User colour:</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_SET_USERNAME</source>
        <translation>User name:</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_SET_USERNAME_NEW</source>
        <translation>User name:</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_TERMACCEPT</source>
        <translation>Terms of Use</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER_TERMACCEPT_BEFORE</source>
        <translation>I accept the</translation>
    </message>
    <message>
        <source>IDS_SETTING_USER__CHANGE_COLORT</source>
        <translation>Change Colour</translation>
    </message>
    <message>
        <source>IDS_SIGN_ACCOUNT_TO_TRANSFER_DATA</source>
        <translation>Sign in to your account to transfer your data.</translation>
    </message>
    <message>
        <source>IDS_SIGN_ACCOUNT_TO_TRANSFER_DATA_AI</source>
        <translation>Sign in to your account to transfer your data recognised with AI.</translation>
    </message>
    <message>
        <source>IDS_SOCIALLOGIN_FAILED</source>
        <translation>Sign-in failed.</translation>
    </message>
    <message>
        <source>IDS_SOCIAL_ACCOUNT_EXIST</source>
        <translation>An account with this email address already exists.</translation>
    </message>
    <message>
        <source>IDS_SOCIAL_ACCOUNT_REGISTERED_AUTOMATICALLY</source>
        <translation>An account has been created for you.</translation>
    </message>
    <message>
        <source>IDS_SOCIAL_APPLE_SIGNIN</source>
        <translation>Sign in with Apple</translation>
    </message>
    <message>
        <source>IDS_SOCIAL_CONFIGURATION_NOT_CORRECT</source>
        <translation>The sign-in settings are not correct.</translation>
    </message>
    <message>
        <source>IDS_SOCIAL_GET_SERVER_INFO</source>
        <translation>Getting the server information…</translation>
    </message>
    <message>
        <source>IDS_SOCIAL_GOOGLE_SIGNIN</source>
        <translation>Sign in with Google</translation>
    </message>
    <message>
        <source>IDS_SOCIAL_IN_THE_EXISTING_ACCOUNT</source>
        <translation>Sign in with an existing account</translation>
    </message>
    <message>
        <source>IDS_SOCIAL_MICROSOFT_SIGNIN</source>
        <translation>Sign in with Microsoft</translation>
    </message>
    <message>
        <source>IDS_SOCIAL_TITLE_QUVINDRA_CLOUD_SIGNIN</source>
        <translation>Sign In to Quvindra Cloud</translation>
    </message>
    <message>
        <source>IDS_SOCIAL_TXT_OR</source>
        <translation>or</translation>
    </message>
    <message>
        <source>IDS_SPECIFY_RECOGNITION_LANGUAGE</source>
        <translation>Choose the recognition language.</translation>
    </message>
    <message>
        <source>IDS_SPECIFY_RECOGNITION_LANGUAGE_AI</source>
        <translation>Choose the recognition language for AI recognition.</translation>
    </message>
    <message>
        <source>IDS_SPNAME_AUTO</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>IDS_SaveQcloudFile_Panel_Message</source>
        <translation>Choose where to save the files.</translation>
    </message>
    <message>
        <source>IDS_SaveQcloudFile_Panel_Name_Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>IDS_ScanMenu_Profile_ImportExport</source>
        <translation>Import/Export Profiles…</translation>
    </message>
    <message>
        <source>IDS_Scan_Edit_Failed</source>
        <translation>The scan could not be edited.</translation>
    </message>
    <message>
        <source>IDS_SectionTitle_DateNotExist</source>
        <translation>No Date</translation>
    </message>
    <message>
        <source>IDS_SectionTitle_LatestScan</source>
        <translation>Latest Scan</translation>
    </message>
    <message>
        <source>IDS_SidebarItem_Name_CompanyName</source>
        <translation>Company Names</translation>
    </message>
    <message>
        <source>IDS_SidebarItem_Name_DefaultFolder</source>
        <translation>Default Folder</translation>
    </message>
    <message>
        <source>IDS_SidebarItem_Name_DocType</source>
        <translation>Document Types</translation>
    </message>
    <message>
        <source>IDS_SidebarItem_Name_Document</source>
        <translation>Documents</translation>
    </message>
    <message>
        <source>IDS_SidebarItem_Name_History</source>
        <translation>History</translation>
    </message>
    <message>
        <source>IDS_SidebarItem_Name_ImportHistory</source>
        <translation>Import History</translation>
    </message>
    <message>
        <source>IDS_SidebarItem_Name_Invoice</source>
        <translation>Invoices</translation>
    </message>
    <message>
        <source>IDS_SidebarItem_Name_Loading</source>
        <translation>Loading…</translation>
    </message>
    <message>
        <source>IDS_SidebarItem_Name_LongAgo</source>
        <translation>Older</translation>
    </message>
    <message>
        <source>IDS_SidebarItem_Name_NameCard</source>
        <translation>Business Cards</translation>
    </message>
    <message>
        <source>IDS_SidebarItem_Name_PersonName</source>
        <translation>Person Names</translation>
    </message>
    <message>
        <source>IDS_SidebarItem_Name_Photo</source>
        <translation>Photos</translation>
    </message>
    <message>
        <source>IDS_SidebarItem_Name_Receipt</source>
        <translation>Receipts</translation>
    </message>
    <message>
        <source>IDS_SidebarItem_Name_ReceiptInvoice</source>
        <translation>Receipts and Invoices</translation>
    </message>
    <message>
        <source>IDS_SidebarItem_Name_RecentlyScan</source>
        <translation>Recently Scanned</translation>
    </message>
    <message>
        <source>IDS_SidebarItem_Name_RecentlyWatch</source>
        <translation>Recently Opened</translation>
    </message>
    <message>
        <source>IDS_SidebarItem_Name_StoreName</source>
        <translation>Store Names</translation>
    </message>
    <message>
        <source>IDS_SidebarItem_Name_Tag</source>
        <translation>Labels</translation>
    </message>
    <message>
        <source>IDS_SidebarItem_Name_ThisMonth</source>
        <translation>This Month</translation>
    </message>
    <message>
        <source>IDS_SidebarItem_Name_ThisPC</source>
        <translation>This Computer</translation>
    </message>
    <message>
        <source>IDS_SidebarItem_Name_ThisWeek</source>
        <translation>This Week</translation>
    </message>
    <message>
        <source>IDS_SidebarItem_Name_ThisYear</source>
        <translation>This Year</translation>
    </message>
    <message>
        <source>IDS_SidebarItem_Name_ThreeDays</source>
        <translation>Last Three Days</translation>
    </message>
    <message>
        <source>IDS_SidebarItem_Name_ThreeMonthAgo</source>
        <translation>Last Three Months</translation>
    </message>
    <message>
        <source>IDS_SidebarItem_Name_Today</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>IDS_SidebarItem_Name_Trash</source>
        <translation>Trash</translation>
    </message>
    <message>
        <source>IDS_Sidebar_Dazu_Tooltip</source>
        <translation>Files in Quvindra Zove</translation>
    </message>
    <message>
        <source>IDS_Sidebar_FileType_Tooltip</source>
        <translation>Files by document type</translation>
    </message>
    <message>
        <source>IDS_Sidebar_History_Tooltip</source>
        <translation>Files by scan date</translation>
    </message>
    <message>
        <source>IDS_Sidebar_ImportHistory_Tooltip</source>
        <translation>Files by import date</translation>
    </message>
    <message>
        <source>IDS_Sidebar_Inquiry_Item_Title</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>IDS_Sidebar_Mac_Tooltip</source>
        <translation>Folders on this computer</translation>
    </message>
    <message>
        <source>IDS_Sidebar_RecentOpen_Tooltip</source>
        <translation>Files opened recently</translation>
    </message>
    <message>
        <source>IDS_Sidebar_RecentScan_Tooltip</source>
        <translation>Files scanned recently</translation>
    </message>
    <message>
        <source>IDS_Sidebar_Tag_Tooltip</source>
        <translation>Files by label</translation>
    </message>
    <message>
        <source>IDS_Sidebar_Trash_Tooltip</source>
        <translation>Deleted files</translation>
    </message>
    <message>
        <source>IDS_SortButton_MenuItem_DraftDate_Title</source>
        <translation>Date Issued</translation>
    </message>
    <message>
        <source>IDS_SortButton_MenuItem_Title_Title</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>IDS_State_DrowOut_Complete_title</source>
        <translation>Scan complete</translation>
    </message>
    <message>
        <source>IDS_State_Feedback_title</source>
        <translation>Learning from your corrections</translation>
    </message>
    <message>
        <source>IDS_State_Feedbacking</source>
        <translation>Sending…</translation>
    </message>
    <message>
        <source>IDS_State_Recogning</source>
        <translation>Recognising…</translation>
    </message>
    <message>
        <source>IDS_Meta_View_ImgNotExist_Text</source>
        <translation>This item has no page to preview.</translation>
    </message>
    <message>
        <source>IDS_Meta_AreaRecognize_Failed</source>
        <translation>The text in the marked area could not be read. Mark the area again and try once more.</translation>
    </message>
    <message>
        <source>IDS_State_ScanInfoUpdate_Title</source>
        <translation>Sheets scanned: %d</translation>
    </message>
    <message>
        <source>IDS_State_ScanInfosUpdate_Title</source>
        <translation>Sheets scanned: %d</translation>
    </message>
    <message>
        <source>IDS_State_ScanStart_Title</source>
        <translation>Scanning</translation>
    </message>
    <message>
        <source>IDS_SummaryItem_OnePage</source>
        <translation>1 page</translation>
    </message>
    <message>
        <source>IDS_SummaryItem_Pages</source>
        <translation>%@ pages</translation>
    </message>
    <message>
        <source>IDS_TAGS_ADD</source>
        <translation>Add Label</translation>
    </message>
    <message>
        <source>IDS_TELEPHONE_NUMBER</source>
        <translation>Phone</translation>
    </message>
    <message>
        <source>IDS_TITLE_A3_SETTING_BTN</source>
        <translation>A3 Settings…</translation>
    </message>
    <message>
        <source>IDS_TITLE_A3_WND</source>
        <translation>A3 Carrier Sheet Settings</translation>
    </message>
    <message>
        <source>IDS_TITLE_ABOUTSUBWIN</source>
        <translation>About</translation>
    </message>
    <message>
        <source>IDS_TITLE_ABOUTWINDOW</source>
        <translation>About Quvindra Zove</translation>
    </message>
    <message>
        <source>IDS_TITLE_ADD</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>IDS_TITLE_ADD_CUSTOM_WND</source>
        <translation>Add Custom Size</translation>
    </message>
    <message>
        <source>IDS_TITLE_ADD_NPPROFILE_WND</source>
        <translation>Add Network Folder Profile</translation>
    </message>
    <message>
        <source>IDS_TITLE_ADD_PROFILE_WND</source>
        <translation>Add a profile for </translation>
    </message>
    <message>
        <source>IDS_TITLE_ADVANCED</source>
        <translation>Advanced</translation>
    </message>
    <message>
        <source>IDS_TITLE_AITEXTOCR_DESC</source>
        <translation>Text is recognised with AI for better accuracy.</translation>
    </message>
    <message>
        <source>IDS_TITLE_APPADD</source>
        <translation>Add Application</translation>
    </message>
    <message>
        <source>IDS_TITLE_APPLICATION</source>
        <translation>Application</translation>
    </message>
    <message>
        <source>IDS_TITLE_APPLICATIONID</source>
        <translation>Application ID</translation>
    </message>
    <message>
        <source>IDS_TITLE_APPLY</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>IDS_TITLE_AUTH</source>
        <translation>Authentication</translation>
    </message>
    <message>
        <source>IDS_TITLE_AUTODATASYNC</source>
        <translation>Synchronise automatically</translation>
    </message>
    <message>
        <source>IDS_TITLE_AUTODOCTYPE</source>
        <translation>Document type</translation>
    </message>
    <message>
        <source>IDS_TITLE_AUTOHOSEI</source>
        <translation>Automatic correction</translation>
    </message>
    <message>
        <source>IDS_TITLE_AUTOHOSEIDESC</source>
        <translation>Corrects the brightness and colour of the image automatically.</translation>
    </message>
    <message>
        <source>IDS_TITLE_AUTOTIP</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>IDS_TITLE_BOOKDIVIDETYPE</source>
        <translation>Book pages:</translation>
    </message>
    <message>
        <source>IDS_TITLE_BTNADDSETTING</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>IDS_TITLE_BTNEDITSETTING</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>IDS_TITLE_BUTTONDEFINATION</source>
        <translation>Scan button</translation>
    </message>
    <message>
        <source>IDS_TITLE_BUTTONDEFINATIONDUPLEXDESC</source>
        <translation>The scan button scans both sides.</translation>
    </message>
    <message>
        <source>IDS_TITLE_BUTTONDEFINATIONSIMPLEXDESC</source>
        <translation>The scan button scans one side.</translation>
    </message>
    <message>
        <source>IDS_TITLE_BWBRIGHTNESSSETTING</source>
        <translation>Black-and-white brightness</translation>
    </message>
    <message>
        <source>IDS_TITLE_CANCEL</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>IDS_TITLE_CANCEL_PROFILE</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>IDS_TITLE_CHANGE</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>IDS_TITLE_CHANGE_SCANMODE</source>
        <translation>Change Scan Mode</translation>
    </message>
    <message>
        <source>IDS_TITLE_CHECK</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>IDS_TITLE_CHECKGLAZEPAPER</source>
        <translation>Check for glossy paper</translation>
    </message>
    <message>
        <source>IDS_TITLE_CHK_AUTOSCANRP</source>
        <translation>Scan automatically when paper is inserted</translation>
    </message>
    <message>
        <source>IDS_TITLE_CHK_ENABLESPAPRERP</source>
        <translation>Scan both sides as one image</translation>
    </message>
    <message>
        <source>IDS_TITLE_CHK_ENABLESPAPRERPHARRIER</source>
        <translation>Scan both sides as one image</translation>
    </message>
    <message>
        <source>IDS_TITLE_CHK_FIXEDPDFPASSWORD</source>
        <translation>Use a fixed password</translation>
    </message>
    <message>
        <source>IDS_TITLE_CHK_PDFPASSWORD</source>
        <translation>Protect the PDF file with a password</translation>
    </message>
    <message>
        <source>IDS_TITLE_COLORMODE</source>
        <translation>Colour mode:</translation>
    </message>
    <message>
        <source>IDS_TITLE_COLOR_DARK</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>IDS_TITLE_COLOR_LIGHT</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>IDS_TITLE_COLOR_NORMAL</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>IDS_TITLE_CONDITION</source>
        <translation>Condition</translation>
    </message>
    <message>
        <source>IDS_TITLE_CONTENTSCORRECTIONSETTING</source>
        <translation>Book Correction</translation>
    </message>
    <message>
        <source>IDS_TITLE_CONTENTSCORRECTIONTYPE</source>
        <translation>Correction type:</translation>
    </message>
    <message>
        <source>IDS_TITLE_CONTINUESCAN</source>
        <translation>Continuous scanning:</translation>
    </message>
    <message>
        <source>IDS_TITLE_COPY</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>IDS_TITLE_COPY_TOOLTIP</source>
        <translation>Copy the profile</translation>
    </message>
    <message>
        <source>IDS_TITLE_COPY_TOOLTIP_HARRIER</source>
        <translation>Copy the profile to this scanner</translation>
    </message>
    <message>
        <source>IDS_TITLE_CREATE</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>IDS_TITLE_CSPAGESIZECODE</source>
        <translation>Carrier sheet size:</translation>
    </message>
    <message>
        <source>IDS_TITLE_CSPROCESSMODE</source>
        <translation>Carrier sheet mode:</translation>
    </message>
    <message>
        <source>IDS_TITLE_CUSTOMIZE</source>
        <translation>Customise</translation>
    </message>
    <message>
        <source>IDS_TITLE_CUSTOMPAGESIZEHEIGHT</source>
        <translation>Height:</translation>
    </message>
    <message>
        <source>IDS_TITLE_CUSTOMPAGESIZENAME</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>IDS_TITLE_CUSTOMPAGESIZEWIDTH</source>
        <translation>Width:</translation>
    </message>
    <message>
        <source>IDS_TITLE_DARKMODE</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>IDS_TITLE_DELETE</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>IDS_TITLE_DESCRIPTION</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>IDS_TITLE_DESTINATION</source>
        <translation>Destination:</translation>
    </message>
    <message>
        <source>IDS_TITLE_DETAIL_WND</source>
        <translation>Detailed Settings</translation>
    </message>
    <message>
        <source>IDS_TITLE_DISCONNECT</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>IDS_TITLE_DOCTYPE</source>
        <translation>Document type:</translation>
    </message>
    <message>
        <source>IDS_TITLE_DOCUMENTMODE</source>
        <translation>Document mode:</translation>
    </message>
    <message>
        <source>IDS_TITLE_DOCUMENTUNITE</source>
        <translation>Join documents</translation>
    </message>
    <message>
        <source>IDS_TITLE_DOC_TYPE</source>
        <translation>Document type</translation>
    </message>
    <message>
        <source>IDS_TITLE_DOC_TYPE_AUTO</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>IDS_TITLE_EDIT_NPPROFILE_WND</source>
        <translation>Edit Network Folder Profile</translation>
    </message>
    <message>
        <source>IDS_TITLE_EDIT_PROFILE_WND</source>
        <translation>Edit the profiles of </translation>
    </message>
    <message>
        <source>IDS_TITLE_ESCANCHANGE</source>
        <translation>Change Scan Mode</translation>
    </message>
    <message>
        <source>IDS_TITLE_ESCANMODE</source>
        <translation>Scan mode:</translation>
    </message>
    <message>
        <source>IDS_TITLE_EXPLANATION</source>
        <translation>Explanation</translation>
    </message>
    <message>
        <source>IDS_TITLE_FADINGHOSEI</source>
        <translation>Faded photo correction</translation>
    </message>
    <message>
        <source>IDS_TITLE_FADINGHOSEIDESC</source>
        <translation>Restores the colours of faded photos.</translation>
    </message>
    <message>
        <source>IDS_TITLE_FILEFORMAT</source>
        <translation>File format:</translation>
    </message>
    <message>
        <source>IDS_TITLE_FILENAME</source>
        <translation>File name:</translation>
    </message>
    <message>
        <source>IDS_TITLE_FILENAME_AUTOMATICALLY</source>
        <translation>Name automatically</translation>
    </message>
    <message>
        <source>IDS_TITLE_FILENAME_AUTOUSEAI</source>
        <translation>Name from the text recognised with AI</translation>
    </message>
    <message>
        <source>IDS_TITLE_FILENAME_CHKINCLUDETIME</source>
        <translation>Include the time</translation>
    </message>
    <message>
        <source>IDS_TITLE_FILENAME_CHKSCANDATE</source>
        <translation>Include the scan date</translation>
    </message>
    <message>
        <source>IDS_TITLE_FILENAME_CUSTOMIZE</source>
        <translation>Custom name</translation>
    </message>
    <message>
        <source>IDS_TITLE_FILENAME_EXAMPLEHEAD</source>
        <translation>Example:</translation>
    </message>
    <message>
        <source>IDS_TITLE_FILENAME_EXTRACTTITLE</source>
        <translation>Use the title found in the document</translation>
    </message>
    <message>
        <source>IDS_TITLE_FILENAME_EXTRACTTITLE1</source>
        <translation>Title found in the document</translation>
    </message>
    <message>
        <source>IDS_TITLE_FILENAME_FORMATCUSTOMIZE</source>
        <translation>Custom format</translation>
    </message>
    <message>
        <source>IDS_TITLE_FILENAME_MARK</source>
        <translation>Separator:</translation>
    </message>
    <message>
        <source>IDS_TITLE_FILENAME_TITLEPROJECT</source>
        <translation>%@ items:</translation>
    </message>
    <message>
        <source>IDS_TITLE_FILENAME_USEABLETITLE</source>
        <translation>Available items:</translation>
    </message>
    <message>
        <source>IDS_TITLE_FILENAME_USESCANDATE</source>
        <translation>Use the scan date</translation>
    </message>
    <message>
        <source>IDS_TITLE_FILENAME_USETITLE</source>
        <translation>Use a title</translation>
    </message>
    <message>
        <source>IDS_TITLE_FILENAMINGMETHOD</source>
        <translation>Naming method:</translation>
    </message>
    <message>
        <source>IDS_TITLE_FILESIZE_LABEL</source>
        <translation>File size:</translation>
    </message>
    <message>
        <source>IDS_TITLE_FILESPLID_OFF</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>IDS_TITLE_FILESPLID_ON</source>
        <translation>On</translation>
    </message>
    <message>
        <source>IDS_TITLE_FILESPLIT</source>
        <translation>Split the file</translation>
    </message>
    <message>
        <source>IDS_TITLE_FILE_FORMAT</source>
        <translation>File format</translation>
    </message>
    <message>
        <source>IDS_TITLE_FILE_NAME</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>IDS_TITLE_FILE_SIZE</source>
        <translation>File size</translation>
    </message>
    <message>
        <source>IDS_TITLE_FIRSTTIMESSCANINTERVAL</source>
        <translation>First scan interval:</translation>
    </message>
    <message>
        <source>IDS_TITLE_FIRSTWORD</source>
        <translation>First word</translation>
    </message>
    <message>
        <source>IDS_TITLE_FORMAT_FIXED</source>
        <translation>Fixed format</translation>
    </message>
    <message>
        <source>IDS_TITLE_FROMATOPT_WND</source>
        <translation>File Format Options</translation>
    </message>
    <message>
        <source>IDS_TITLE_HIGHQUALITYIMAGE</source>
        <translation>High-quality image</translation>
    </message>
    <message>
        <source>IDS_TITLE_HOMEPAGE</source>
        <translation>Home Page</translation>
    </message>
    <message>
        <source>IDS_TITLE_INPUT</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>IDS_TITLE_INQUIRYINFO</source>
        <translation>Inquiry Information</translation>
    </message>
    <message>
        <source>IDS_TITLE_INQUIRYWINDOW</source>
        <translation>Contact Support</translation>
    </message>
    <message>
        <source>IDS_TITLE_KATAMUKIHOSEI</source>
        <translation>Correct skew</translation>
    </message>
    <message>
        <source>IDS_TITLE_LABELCHKSEARCHPDF_DESC</source>
        <translation>Text in the PDF file can be searched and copied.</translation>
    </message>
    <message>
        <source>IDS_TITLE_LABELS</source>
        <translation>Labels</translation>
    </message>
    <message>
        <source>IDS_TITLE_LABEL_PDFPASSWORD</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>IDS_TITLE_LABEL_PDFPASSWORDAGAIN</source>
        <translation>Confirm password:</translation>
    </message>
    <message>
        <source>IDS_TITLE_LICENSEAGREEMENT</source>
        <translation>Licence Agreement</translation>
    </message>
    <message>
        <source>IDS_TITLE_LICENSEINFO</source>
        <translation>Licence Information</translation>
    </message>
    <message>
        <source>IDS_TITLE_LONGPAGESIZESCAN</source>
        <translation>Long-page scanning</translation>
    </message>
    <message>
        <source>IDS_TITLE_MENU_EXPORT</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>IDS_TITLE_MENU_IMPORT</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>IDS_TITLE_MENU_IMPORT_DEVICE</source>
        <translation>Import from Scanner</translation>
    </message>
    <message>
        <source>IDS_TITLE_MENU_IMPORT_FILE</source>
        <translation>Import from File</translation>
    </message>
    <message>
        <source>IDS_TITLE_MENU_OPENHOMEMAIN</source>
        <translation>Open Quvindra Zove</translation>
    </message>
    <message>
        <source>IDS_TITLE_MIXEDPAPERSIZESCAN</source>
        <translation>Mixed paper sizes</translation>
    </message>
    <message>
        <source>IDS_TITLE_MODEDESCCROP</source>
        <translation>Each side is saved as its own page.</translation>
    </message>
    <message>
        <source>IDS_TITLE_MODEDESCUNITE</source>
        <translation>Both sides are joined into one page.</translation>
    </message>
    <message>
        <source>IDS_TITLE_MUKIHOSEI</source>
        <translation>Correct orientation</translation>
    </message>
    <message>
        <source>IDS_TITLE_MULTICROP</source>
        <translation>Crop several documents</translation>
    </message>
    <message>
        <source>IDS_TITLE_NETWORKINFOWND</source>
        <translation>Network Folder Sign-in</translation>
    </message>
    <message>
        <source>IDS_TITLE_NETWORKINFOWND_DOMAIN</source>
        <translation>Domain:</translation>
    </message>
    <message>
        <source>IDS_TITLE_NETWORKINFOWND_DOMAINDESC</source>
        <translation>Enter the domain when the server asks for one.</translation>
    </message>
    <message>
        <source>IDS_TITLE_NETWORKINFOWND_LABEL</source>
        <translation>Enter the user name and password for the network folder.</translation>
    </message>
    <message>
        <source>IDS_TITLE_NETWORKINFOWND_USEDOMAIN</source>
        <translation>Use a domain</translation>
    </message>
    <message>
        <source>IDS_TITLE_NETWORKINFOWND_USERDESC</source>
        <translation>The user name on the server.</translation>
    </message>
    <message>
        <source>IDS_TITLE_NOTCHANGE</source>
        <translation>Don't Change</translation>
    </message>
    <message>
        <source>IDS_TITLE_NOTION</source>
        <translation>Notion</translation>
    </message>
    <message>
        <source>IDS_TITLE_NOTREGISTERTOHOME</source>
        <translation>Don't save to Quvindra Zove</translation>
    </message>
    <message>
        <source>IDS_TITLE_OCR_PACKAGE1</source>
        <translation>Japanese</translation>
    </message>
    <message>
        <source>IDS_TITLE_OCR_PACKAGE2</source>
        <translation>English and Western European languages</translation>
    </message>
    <message>
        <source>IDS_TITLE_OCR_PACKAGE3</source>
        <translation>Chinese</translation>
    </message>
    <message>
        <source>IDS_TITLE_OCR_PACKAGE4</source>
        <translation>Korean</translation>
    </message>
    <message>
        <source>IDS_TITLE_OCR_PACKAGE5</source>
        <translation>Eastern European languages</translation>
    </message>
    <message>
        <source>IDS_TITLE_OCR_PACKAGE6</source>
        <translation>Other languages</translation>
    </message>
    <message>
        <source>IDS_TITLE_OFFICE</source>
        <translation>Office</translation>
    </message>
    <message>
        <source>IDS_TITLE_OFFICEFILESETTING</source>
        <translation>Office File Settings</translation>
    </message>
    <message>
        <source>IDS_TITLE_OFFICEHIGHLIGHTERROR</source>
        <translation>Highlight uncertain characters</translation>
    </message>
    <message>
        <source>IDS_TITLE_OFFICEKEEPIMAGES</source>
        <translation>Keep images</translation>
    </message>
    <message>
        <source>IDS_TITLE_OFFICEKEEPLINES</source>
        <translation>Keep lines</translation>
    </message>
    <message>
        <source>IDS_TITLE_OFFICEKEEPTEXTCOLOR</source>
        <translation>Keep text colour</translation>
    </message>
    <message>
        <source>IDS_TITLE_OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>IDS_TITLE_ONECLICKTEXTOCR</source>
        <translation>Recognise text automatically</translation>
    </message>
    <message>
        <source>IDS_TITLE_ONECLICKTEXTOCR_DESC</source>
        <translation>The text of each scan is recognised as it is saved.</translation>
    </message>
    <message>
        <source>IDS_TITLE_ONECLICKTEXTOCR_DESC_AIOFF</source>
        <translation>The text of each scan is recognised as it is saved, without AI.</translation>
    </message>
    <message>
        <source>IDS_TITLE_ONENOTE</source>
        <translation>OneNote</translation>
    </message>
    <message>
        <source>IDS_TITLE_OPTION</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>IDS_TITLE_OTHER_WND</source>
        <translation>Other Settings</translation>
    </message>
    <message>
        <source>IDS_TITLE_OspreyCONTINUESCANSETTING</source>
        <translation>Continuous Scan Settings</translation>
    </message>
    <message>
        <source>IDS_TITLE_OspreySTARTSCANSETTING</source>
        <translation>Start Scan Settings</translation>
    </message>
    <message>
        <source>IDS_TITLE_PAGESIZECODE</source>
        <translation>Paper size:</translation>
    </message>
    <message>
        <source>IDS_TITLE_PAPERLAGOCR_CARD</source>
        <translation>Business card language:</translation>
    </message>
    <message>
        <source>IDS_TITLE_PAPERLAGOCR_DOCUMENT</source>
        <translation>Document language:</translation>
    </message>
    <message>
        <source>IDS_TITLE_PAPERLAGOCR_RECEIPT</source>
        <translation>Receipt language:</translation>
    </message>
    <message>
        <source>IDS_TITLE_PAPERLAGOCR_RECEIPT_FOR_CLOUD</source>
        <translation>Receipt language (cloud):</translation>
    </message>
    <message>
        <source>IDS_TITLE_PAPERTILTCORRECTION</source>
        <translation>Correct paper skew</translation>
    </message>
    <message>
        <source>IDS_TITLE_PAPERTYPE</source>
        <translation>Paper type:</translation>
    </message>
    <message>
        <source>IDS_TITLE_PAPER_DATE</source>
        <translation>Date on the paper</translation>
    </message>
    <message>
        <source>IDS_TITLE_PAPER_TYPE</source>
        <translation>Paper type</translation>
    </message>
    <message>
        <source>IDS_TITLE_PDFSEARCHABLE</source>
        <translation>Make searchable PDF files</translation>
    </message>
    <message>
        <source>IDS_TITLE_PDFSEARCHABLETEXTOCR</source>
        <translation>Searchable PDF</translation>
    </message>
    <message>
        <source>IDS_TITLE_PRECORRECTION</source>
        <translation>Pre-correction</translation>
    </message>
    <message>
        <source>IDS_TITLE_PROXT_SETTING</source>
        <translation>Proxy Settings</translation>
    </message>
    <message>
        <source>IDS_TITLE_QTBL</source>
        <translation>Compression:</translation>
    </message>
    <message>
        <source>IDS_TITLE_REDEYEHOSEI</source>
        <translation>Red-eye correction</translation>
    </message>
    <message>
        <source>IDS_TITLE_REDEYEHOSEIDESC</source>
        <translation>Removes red eyes from photos.</translation>
    </message>
    <message>
        <source>IDS_TITLE_REDUCEBLEEDTHROUGH</source>
        <translation>Reduce show-through</translation>
    </message>
    <message>
        <source>IDS_TITLE_REDUCESTRAIGHTLINE</source>
        <translation>Reduce streaks</translation>
    </message>
    <message>
        <source>IDS_TITLE_RESOLUTIONS</source>
        <translation>Image quality:</translation>
    </message>
    <message>
        <source>IDS_TITLE_RETRYINUSE</source>
        <translation>Trying again.</translation>
    </message>
    <message>
        <source>IDS_TITLE_RETURNPATH</source>
        <translation>Paper return path:</translation>
    </message>
    <message>
        <source>IDS_TITLE_RETURNPATH_SCANVIEW</source>
        <translation>Return path</translation>
    </message>
    <message>
        <source>IDS_TITLE_SAVE</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>IDS_TITLE_SCANOPT_WND</source>
        <translation>Scan Options</translation>
    </message>
    <message>
        <source>IDS_TITLE_SCANSETTING</source>
        <translation>Scan Settings</translation>
    </message>
    <message>
        <source>IDS_TITLE_SCAN_DATE</source>
        <translation>Scan date</translation>
    </message>
    <message>
        <source>IDS_TITLE_SCAN_DESTINATION</source>
        <translation>Scan destination</translation>
    </message>
    <message>
        <source>IDS_TITLE_SCAN_MODE</source>
        <translation>Scan mode</translation>
    </message>
    <message>
        <source>IDS_TITLE_SECONDTIMESSCANINTERVAL</source>
        <translation>Next scan interval:</translation>
    </message>
    <message>
        <source>IDS_TITLE_SELECT_ICON</source>
        <translation>Choose Icon</translation>
    </message>
    <message>
        <source>IDS_USER_NOLOGIN</source>
        <translation>You are not signed in to a Quvindra account.</translation>
    </message>
    <message>
        <source>IDS_TITLE_SELECT_ICON_WND</source>
        <translation>Choose an Icon</translation>
    </message>
    <message>
        <source>IDS_TITLE_SERVICE</source>
        <translation>Service:</translation>
    </message>
    <message>
        <source>IDS_TITLE_SERVICE_SELECT</source>
        <translation>Choose a Service</translation>
    </message>
    <message>
        <source>IDS_TITLE_SET</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>IDS_TITLE_SETTING</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>IDS_TITLE_SETTINGINUSE</source>
        <translation>Being set up.</translation>
    </message>
    <message>
        <source>IDS_TITLE_SETTINGNAME</source>
        <translation>Profile name:</translation>
    </message>
    <message>
        <source>IDS_TITLE_SHAREPOINT</source>
        <translation>SharePoint</translation>
    </message>
    <message>
        <source>IDS_TITLE_SINGIN</source>
        <translation>Sign In</translation>
    </message>
    <message>
        <source>IDS_TITLE_SKIPBLANKPAGE</source>
        <translation>Skip blank pages</translation>
    </message>
    <message>
        <source>IDS_TITLE_SLACK</source>
        <translation>Slack</translation>
    </message>
    <message>
        <source>IDS_TITLE_SPLITPAGENUMBER</source>
        <translation>Pages per file:</translation>
    </message>
    <message>
        <source>IDS_TITLE_SUBVERSION</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>IDS_TITLE_TAGS</source>
        <translation>Labels</translation>
    </message>
    <message>
        <source>IDS_TITLE_TEAM</source>
        <translation>Team</translation>
    </message>
    <message>
        <source>IDS_TITLE_TEMPLATES</source>
        <translation>Templates</translation>
    </message>
    <message>
        <source>IDS_TITLE_TEXTINFOCONNECT</source>
        <translation>The scanner %1 cannot be reached. Check that it is turned on and connected, then click Retry.</translation>
    </message>
    <message>
        <source>IDS_TITLE_TEXTINFOCONNECTUSER</source>
        <translation>This scanner is shared by several users, so profiles that save to a network folder cannot be changed in %1.</translation>
    </message>
    <message>
        <source>IDS_TITLE_TEXTINFOCONNECTUSER_HARRIER</source>
        <translation>This scanner is shared by several users, so profiles that save to a network folder cannot be changed in %1.</translation>
    </message>
    <message>
        <source>IDS_TITLE_TEXTINFOERROR</source>
        <translation>Make these settings on the scanner before it saves to a network folder:</translation>
    </message>
    <message>
        <source>IDS_TITLE_TEXTINFOFIRM</source>
        <translation>The scanner needs a firmware update.</translation>
    </message>
    <message>
        <source>IDS_TITLE_TEXTINFONTP</source>
        <translation>The scanner needs a network time server.</translation>
    </message>
    <message>
        <source>IDS_TITLE_TEXTINFOWIFI</source>
        <translation>The scanner needs its Wi-Fi settings.</translation>
    </message>
    <message>
        <source>IDS_TITLE_TIMEUNIT</source>
        <translation>seconds</translation>
    </message>
    <message>
        <source>IDS_TITLE_TIMEUNIT2</source>
        <translation>minutes</translation>
    </message>
    <message>
        <source>IDS_TITLE_TITLEOPT_WND</source>
        <translation>%@ Options</translation>
    </message>
    <message>
        <source>IDS_TITLE_TYPE</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>IDS_TITLE_TYPFNCUSTOMFORMAT</source>
        <translation>Custom format</translation>
    </message>
    <message>
        <source>IDS_TITLE_TYPFNDATEFORMAT</source>
        <translation>Date format:</translation>
    </message>
    <message>
        <source>IDS_TITLE_TYPFNUSEDATE</source>
        <translation>Use the date</translation>
    </message>
    <message>
        <source>IDS_TITLE_TYPFNUSETIME</source>
        <translation>Use the time</translation>
    </message>
    <message>
        <source>IDS_TITLE_UNSELECTED</source>
        <translation>Not selected</translation>
    </message>
    <message>
        <source>IDS_TITLE_UPDATE</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>IDS_TITLE_USE_SCANNER_BUTTON</source>
        <translation>Use the scanner's button</translation>
    </message>
    <message>
        <source>IDS_TITLE_UTURN</source>
        <translation>U-turn</translation>
    </message>
    <message>
        <source>IDS_TITLE_UTURN_SCANVIEW</source>
        <translation>U-turn</translation>
    </message>
    <message>
        <source>IDS_TITLE_WINDOW_EXCELOPTION</source>
        <translation>Spreadsheet Options</translation>
    </message>
    <message>
        <source>IDS_TITLE_WINDOW_PPTOPTION</source>
        <translation>Presentation Options</translation>
    </message>
    <message>
        <source>IDS_TITLE_WINDOW_WORDOPTION</source>
        <translation>Word Processor Options</translation>
    </message>
    <message>
        <source>IDS_TOOLTIP_BTNHELP</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>IDS_TOOLTIP_NOTREGISTERTOHOME</source>
        <translation>The scans are not saved to Quvindra Zove.</translation>
    </message>
    <message>
        <source>IDS_TUTORIAL_BTN_COLSE</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>IDS_TUTORIAL_BTN_LATER</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>IDS_TUTORIAL_BTN_NEXT</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>IDS_TUTORIAL_BTN_START</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>IDS_TUTORIAL_DESC_STEP0</source>
        <translation>Welcome to Quvindra Zove. This short tour shows you how to scan.</translation>
    </message>
    <message>
        <source>IDS_TUTORIAL_DESC_STEP1</source>
        <translation>Connect your scanner to this computer.</translation>
    </message>
    <message>
        <source>IDS_TUTORIAL_DESC_STEP2</source>
        <translation>Load the documents into the scanner.</translation>
    </message>
    <message>
        <source>IDS_TUTORIAL_DESC_STEP3</source>
        <translation>Press the scan button to start scanning.</translation>
    </message>
    <message>
        <source>IDS_TUTORIAL_DESC_STEP4</source>
        <translation>Your scans appear in the main window.</translation>
    </message>
    <message>
        <source>IDS_TUTORIAL_DESC_STEP5</source>
        <translation>Sort your files with folders and labels.</translation>
    </message>
    <message>
        <source>IDS_TUTORIAL_DESC_STEP6_0</source>
        <translation>Open a file to view or edit it.</translation>
    </message>
    <message>
        <source>IDS_TUTORIAL_DESC_STEP6_1</source>
        <translation>Search your files by their text.</translation>
    </message>
    <message>
        <source>IDS_TUTORIAL_DESC_STEP6_NEW</source>
        <translation>Send your files to other applications and services.</translation>
    </message>
    <message>
        <source>IDS_TUTORIAL_DESC_STEP7</source>
        <translation>You are ready to scan.</translation>
    </message>
    <message>
        <source>IDS_TUTORIAL_DESC_STEPAE</source>
        <translation>Receipts and invoices are recognised automatically.</translation>
    </message>
    <message>
        <source>IDS_TUTORIAL_LINK_STEPAE</source>
        <translation>Learn more</translation>
    </message>
    <message>
        <source>IDS_TUTORIAL_MENU_SHOW</source>
        <translation>Show Tutorial</translation>
    </message>
    <message>
        <source>IDS_TUTORIAL_MESSAGE</source>
        <translation>Would you like a short tour?</translation>
    </message>
    <message>
        <source>IDS_TUTORIAL_NEWDESC_STEP1</source>
        <translation>Insert a document into the scanner.</translation>
    </message>
    <message>
        <source>IDS_TUTORIAL_NEWDESC_STEP3</source>
        <translation>The scan starts automatically.</translation>
    </message>
    <message>
        <source>IDS_TUTORIAL_NEWDESC_STEP6</source>
        <translation>Find your scans in the main window.</translation>
    </message>
    <message>
        <source>IDS_TUTORIAL_STEP_TIP</source>
        <translation>Step %d of %d</translation>
    </message>
    <message>
        <source>IDS_TUTORIAL_TITLE_STEP0</source>
        <translation>Welcome</translation>
    </message>
    <message>
        <source>IDS_TUTORIAL_TITLE_STEPAE</source>
        <translation>Receipts and Invoices</translation>
    </message>
    <message>
        <source>IDS_TXT_CHECK_LABEL_OTHER</source>
        <translation>To connect %1 to this computer, press the Scan button on %2 now.</translation>
    </message>
    <message>
        <source>IDS_TXT_CHECK_LABEL_PLOVER</source>
        <translation>To connect %1 to this computer, press the button on the side of %2 now.</translation>
    </message>
    <message>
        <source>IDS_Text_Alert_Message_ReRecognise</source>
        <translation>Recognise the text of the selected files again?</translation>
    </message>
    <message>
        <source>IDS_Text_Alert_Message_ReRecognise_selLanguage_normal</source>
        <translation>Choose the language of the documents:</translation>
    </message>
    <message>
        <source>IDS_Text_Alert_Message_ReRecognise_selLanguage_receipt</source>
        <translation>Choose the language of the receipts:</translation>
    </message>
    <message>
        <source>IDS_Text_Alert_Message_ReRecognise_selLanguage_receiptInvoice</source>
        <translation>Choose the language of the receipts and invoices:</translation>
    </message>
    <message>
        <source>IDS_Text_Alert_Message_Switch_Draft_Type</source>
        <translation>Change the document type of the selected files?</translation>
    </message>
    <message>
        <source>IDS_Text_Alert_Message_rawDataDelete</source>
        <translation>The original scan data is deleted. It cannot be restored. Continue?</translation>
    </message>
    <message>
        <source>IDS_Title_Alert_Button_OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>IDS_Title_Button_Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>IDS_Title_Button_Cloud_Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>IDS_Title_Button_Cloud_ScanHistory</source>
        <translation>Scan History</translation>
    </message>
    <message>
        <source>IDS_Title_Button_Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>IDS_Title_Button_End</source>
        <translation>Finish</translation>
    </message>
    <message>
        <source>IDS_Title_Button_NO</source>
        <translation>No</translation>
    </message>
    <message>
        <source>IDS_Title_Button_OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>IDS_Title_Button_YES</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>IDS_Title_FormatAI</source>
        <translation>%@ (AI)</translation>
    </message>
    <message>
        <source>IDS_Title_OfficeTableSetting</source>
        <translation>Table Settings</translation>
    </message>
    <message>
        <source>IDS_Title_PDFCANUSEAI</source>
        <translation>PDF files can be recognised with AI</translation>
    </message>
    <message>
        <source>IDS_Title_PaperLagOcr_ReceiptAE</source>
        <translation>Receipt language</translation>
    </message>
    <message>
        <source>IDS_Title_SearchField_Keyword</source>
        <translation>Keyword</translation>
    </message>
    <message>
        <source>IDS_Title_SearchField_MenuItem_Card</source>
        <translation>Business Cards</translation>
    </message>
    <message>
        <source>IDS_Title_SearchField_MenuItem_CompanyName</source>
        <translation>Company Name</translation>
    </message>
    <message>
        <source>IDS_Title_SearchField_MenuItem_Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>IDS_Title_SearchField_MenuItem_Document</source>
        <translation>Documents</translation>
    </message>
    <message>
        <source>IDS_Title_SearchField_MenuItem_Invoice</source>
        <translation>Invoices</translation>
    </message>
    <message>
        <source>IDS_Title_SearchField_MenuItem_Label</source>
        <translation>Label</translation>
    </message>
    <message>
        <source>IDS_Title_SearchField_MenuItem_PersonName</source>
        <translation>Person Name</translation>
    </message>
    <message>
        <source>IDS_Title_SearchField_MenuItem_Photo</source>
        <translation>Photos</translation>
    </message>
    <message>
        <source>IDS_Title_SearchField_MenuItem_Receipt</source>
        <translation>Receipts</translation>
    </message>
    <message>
        <source>IDS_Title_SearchField_MenuItem_ReceiptInvoice</source>
        <translation>Receipts and Invoices</translation>
    </message>
    <message>
        <source>IDS_Title_SearchField_MenuItem_Title</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>IDS_Title_SearchField_MenuItem_VendorName</source>
        <translation>Vendor Name</translation>
    </message>
    <message>
        <source>IDS_Title_SwitchAI</source>
        <translation>Recognise with %@</translation>
    </message>
    <message>
        <source>IDS_Title_SwitchAIOFFCPSP</source>
        <translation>Turn Off AI Recognition</translation>
    </message>
    <message>
        <source>IDS_Title_SwitchAIOFFLP</source>
        <translation>Turn Off AI Recognition</translation>
    </message>
    <message>
        <source>IDS_Title_SwitchAION</source>
        <translation>Turn On AI Recognition</translation>
    </message>
    <message>
        <source>IDS_Title_USECLOUDWND</source>
        <translation>Use Quvindra Cloud</translation>
    </message>
    <message>
        <source>IDS_Title_USECLOUDWND_CANCELBTN</source>
        <translation>Not Now</translation>
    </message>
    <message>
        <source>IDS_Title_USECLOUDWND_LABELACCOUNT_NO</source>
        <translation>You don't have a Quvindra account yet.</translation>
    </message>
    <message>
        <source>IDS_Title_USECLOUDWND_LABELACCOUNT_YES</source>
        <translation>You have a Quvindra account.</translation>
    </message>
    <message>
        <source>IDS_Title_USECLOUDWND_LABELDESC</source>
        <translation>Keep your scans in Quvindra Cloud and use them anywhere.</translation>
    </message>
    <message>
        <source>IDS_Title_USECLOUDWND_LINKDETAIL</source>
        <translation>Learn more</translation>
    </message>
    <message>
        <source>IDS_Title_USECLOUDWND_OKBTN_NO</source>
        <translation>Create Account</translation>
    </message>
    <message>
        <source>IDS_Title_USECLOUDWND_OKBTN_YES</source>
        <translation>Sign In</translation>
    </message>
    <message>
        <source>IDS_Title_USECLOUDWND_VIEWTITLE</source>
        <translation>Quvindra Cloud</translation>
    </message>
    <message>
        <source>IDS_Title_labelFirstDesc</source>
        <translation>Scan your documents.</translation>
    </message>
    <message>
        <source>IDS_Title_labelFirstTitle</source>
        <translation>Scan</translation>
    </message>
    <message>
        <source>IDS_Title_labelSecondDesc</source>
        <translation>Find them by their text.</translation>
    </message>
    <message>
        <source>IDS_Title_labelSecondTitle</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>IDS_Title_labelThirdDesc</source>
        <translation>Use them anywhere.</translation>
    </message>
    <message>
        <source>IDS_Title_labelThirdTitle</source>
        <translation>Use</translation>
    </message>
    <message>
        <source>IDS_ToBeFavorite_Button_Tooltip</source>
        <translation>Add to Favourites</translation>
    </message>
    <message>
        <source>IDS_ToBeNotFavorite_Button_Tooltip</source>
        <translation>Remove from Favourites</translation>
    </message>
    <message>
        <source>IDS_UI_OtherError</source>
        <translation>An unexpected error occurred.</translation>
    </message>
    <message>
        <source>IDS_USB_HELP</source>
        <translation>Help on USB connections</translation>
    </message>
    <message>
        <source>IDS_USE_LABELCHKENABLESPAPRERPHARRIER</source>
        <translation>Use</translation>
    </message>
    <message>
        <source>IDS_UpdateLater_Detete_NotFoundFile_Message</source>
        <translation>The file cannot be found. It is removed from the list.</translation>
    </message>
    <message>
        <source>IDS_Updating</source>
        <translation>Updating…</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_Browser_Button_Title</source>
        <translation>Browse…</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_Cancel_Button_Title</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_Canceling_Title</source>
        <translation>Cancelling…</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_CapacityCalculationView_CanSkipHintInfo_Title</source>
        <translation>You can skip the size calculation and go on at once.</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_CapacityCalculationView_ExportFolderHintInfo_Title</source>
        <translation>Measuring:</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_CapacityCalculationView_RestTimeInfo_Title</source>
        <translation>Time remaining:</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_Continue_Button_Title</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_Continue_Export_ExistError_Title</source>
        <translation>An interrupted export cannot be continued because its archive or its folder has changed or is missing. Start a new export?</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_Continue_Export_InsufficientCapacity_Title</source>
        <translation>There is not enough disk space to continue the interrupted export. Start a new export?</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_Continue_Export_Normal_Title</source>
        <translation>An export was interrupted. Continue it, or start a new export?</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_Continue_Import_ExistError_Title</source>
        <translation>An interrupted import cannot be continued because its archive or its data is missing. Start a new import?</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_Continue_Import_FolderExistError_Title</source>
        <translation>The destination folder of the interrupted import no longer exists. Start a new import?</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_Continue_Import_InsufficientCapacity_Title</source>
        <translation>There is not enough disk space to continue the interrupted import. Start a new import?</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_Continue_Import_Normal_Title</source>
        <translation>An import was interrupted. Continue it, or start a new import?</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_Decompression_Error_Message</source>
        <translation>The data could not be unpacked.</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ExportCheckDoneView_DiskSpaceHintInfo_Title</source>
        <translation>Free space: %1</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ExportCheckDoneView_ExportFolderPathHintInfo_Title</source>
        <translation>Folder to export:</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ExportCheckDoneView_TargetFolderPathHintInfo_Title</source>
        <translation>The archive file the export writes:</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ExportDataView_ContainContentsHintInfo_Title</source>
        <translation>The contents information holds the texts, tags and other details of each content.</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ExportDataView_ContainContentsInfo_Title</source>
        <translation>Include the contents information</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ExportDataView_ExportContentsCountAndSize_Title</source>
        <translation>%1 contents (%2)</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ExportDataView_ExportContentsCount_Title</source>
        <translation>%1 contents</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ExportDataView_ExportIntoFolderHintInfo_Title</source>
        <translation>Choose the folder to export.</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ExportData_Button_Title</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ExportFnishdedView_FinishedFailedHintInfo_Title</source>
        <translation>The export could not be completed.</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ExportFnishdedView_FinishedHintInfo_Title</source>
        <translation>The export is complete.</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ExportFnishdedView_FinishedNoSpaceInfo_Title</source>
        <translation>The export stopped because the disk is full. Free some space and continue the export from the first page of this window.</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ExportWindow_Title</source>
        <translation>Export User Data</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_Export_Cancel_Confirm_Title</source>
        <translation>Do you want to end the export?</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ImportDataView_FreeSapce_Title</source>
        <translation>Free space: %1</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ImportDataView_HintInfo_Title</source>
        <translation>Choose the user data file (.qvma) to import.</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ImportDataView_ImportFilePlaceHolder_Title</source>
        <translation>No file chosen</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ImportDataView_ImportHintInfo_Title</source>
        <translation>File to import:</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ImportDataView_ImportInfo_Title</source>
        <translation>%1 contents (%2)</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ImportData_Button_Title</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ImportDiskFull_Error_Message</source>
        <translation>There is not enough disk space to import the data.</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ImportFailed_Contents_Title</source>
        <translation>Contents not imported</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ImportFinisdedView_FinishedErrorContentsOnlyHintInfo_Title</source>
        <translation>Some contents could not be imported.</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ImportFinisdedView_FinishedErrorHintInfo_Title</source>
        <translation>Some contents could not be imported and some tags were skipped.</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ImportFinisdedView_FinishedErrorTagsOnlyHintInfo_Title</source>
        <translation>Some tags were skipped.</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ImportFinisdedView_FinishedHintInfo_Title</source>
        <translation>The import is complete.</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ImportToFolderView_CheckContentsHintInfo_Title</source>
        <translation>Import the contents information (titles, dates, tags and text) that the file holds.</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ImportToFolderView_ImportFileHintInfo_Title</source>
        <translation>File to import:</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ImportToFolderView_ImportFolderHintInfo_Title</source>
        <translation>Choose the folder to import into:</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ImportTypeView_ChkDstPlace_Title</source>
        <translation>Import "%1" into a folder you choose
%2 contents (%3)</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ImportTypeView_ChkSrcPlace_Title</source>
        <translation>Import back to where it was exported from
%1 contents (%2) to "%3" (free space: %4)</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ImportTypeView_DstSrcPlace_NotEnough_Title</source>
        <translation>There is not enough free space on the destination.</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ImportTypeView_DstSrcPlace_RelativeDazuFolder_Title</source>
        <translation>A folder inside the Quvindra Zove folder cannot be chosen. Choose another folder.</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ImportWindow_Title</source>
        <translation>Import User Data</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_Import_Cancel_Confirm_Title</source>
        <translation>Do you want to end the import?</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_Import_ContentFailed_Title</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_Import_NotEnough_Title</source>
        <translation>There is not enough free space on "%1". The import needs %2.</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_Import_TagSkip_Title</source>
        <translation>Skip</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_Interrupt_Button_Title</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_Interrupting_Title</source>
        <translation>Stopping…</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_MainWindow_Title</source>
        <translation>Export and Import User Data</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_MoveTypeView_ChkExport_Title</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_MoveTypeView_ChkImport_Title</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_MoveTypeView_ExportDetailInfo_Title</source>
        <translation>Saves a library folder, with its contents and, if you like, their contents information, in one archive file.</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_MoveTypeView_HintInfo_Title</source>
        <translation>Export or import user data</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_MoveTypeView_ImportDetailInfo_Title</source>
        <translation>Adds the folder of an exported archive file to the library, or puts it back where it was exported from.</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_MoveTypeView_OperationHintInfo_Title</source>
        <translation>Choose what you want to do, then click Next.</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_NewExport_Button_Title</source>
        <translation>New Export</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_NewImport_Button_Title</source>
        <translation>New Import</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_NextPage_Button_Title</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_OK_Button_Title</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_OverMaxLength_Error_Message</source>
        <translation>Some paths would be longer than 180 characters. Choose a folder with a shorter path.</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_PreviousPage_Button_Title</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ProgressView_CapacityCalculationHintInfo_Title</source>
        <translation>Time remaining: %1</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ProgressView_ExportInfoInfo_Title</source>
        <translation>Exported %1 of %2 contents. Time remaining: %3</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ProgressView_ImportContentFailedInfo_Title</source>
        <translation>Could not import %1</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ProgressView_ImportContentSuccessInfo_Title</source>
        <translation>Imported %1</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ProgressView_ImportInfo_Title</source>
        <translation>Imported %1 of %2 contents. Time remaining: %3</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ProgressView_InterruptExportCancelHintInfo_Title</source>
        <translation>Stop the export now? You can continue it later from the first page of this window.</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_ProgressView_InterruptImportCancelHintInfo_Title</source>
        <translation>Stop the import now? You can continue it later from the first page of this window.</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_RestTimeCalculating_Title</source>
        <translation>Calculating…</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_RestTime_HHMMSS_title</source>
        <translation>%1 h %2 min %3 s</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_RestTime_MMSS_title</source>
        <translation>%1 min %2 s</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_RestTime_SS_title</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_SameFolder_MergeFiles_Title</source>
        <translation>Merge into the existing folder</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_SameFolder_NewFolder_Title</source>
        <translation>Import into a new folder</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_SameNameFolderView_SameHintInfo_Title</source>
        <translation>A folder of the same name is already there. How do you want to import?</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_Skip_Tags_Title</source>
        <translation>Tags skipped</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_SrcFolderSelectView_FolderExistHintInfo_Title</source>
        <translation>The folder the data was exported from cannot be found.</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_SrcFolderSelectView_ImportFolderHintInfo_Title</source>
        <translation>Import into:</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_SrcFolderSelectView_SelectFolderHintInfo_Title</source>
        <translation>Choose a folder on this computer to import into.</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_Termination_Button_Title</source>
        <translation>Finish</translation>
    </message>
    <message>
        <source>IDS_UserData_ImExport_UserFolderExportInvalid_Error_Message</source>
        <translation>Folders added from your computer cannot be exported. Choose the Quvindra Zove folder or a folder inside it.</translation>
    </message>
    <message>
        <source>IDS_UserFolder_Panel_Name_Select</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>IDS_UserFolder_Setting_Create</source>
        <translation>New Folder</translation>
    </message>
    <message>
        <source>IDS_WARNINGMSG_OFFICEFILEFORMATCHANGE</source>
        <translation>The Office file format was changed to suit the other settings.</translation>
    </message>
    <message>
        <source>IDS_WEB_PAGE_ADDRESS</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>IDS_WIFI_HELP</source>
        <translation>Help on Wi-Fi connections</translation>
    </message>
    <message>
        <source>IDS_ZIP_POSTALCODE</source>
        <translation>Postal code</translation>
    </message>
    <message>
        <source>IDS_outputCardInfo_Progress_Msg</source>
        <translation>Exporting business card information…</translation>
    </message>
    <message>
        <source>IDS_outputInvoiceInfo_Progress_Msg</source>
        <translation>Exporting invoice information…</translation>
    </message>
    <message>
        <source>IDS_outputReceiptInfo_Progress_Msg</source>
        <translation>Exporting receipt information…</translation>
    </message>
    <message>
        <source>IDS_revealFileInFinder_FileNotExist</source>
        <translation>The file "%@" cannot be found.</translation>
    </message>
    <message>
        <source>KeptScanNotStoredMsg</source>
        <translation>The registration engine did not take the scan in time. Its files were moved to %1.</translation>
    </message>
    <message>
        <source>KeptScanNotStoredNoFile</source>
        <translation>The registration engine did not take the scan in time, and no file of it was left to keep.</translation>
    </message>
    <message>
        <source>KeptScanNotStoredTitle</source>
        <translation>A scan could not be stored</translation>
    </message>
    <message>
        <source>LinkDeviceMessageContent</source>
        <translation>Open the scanner home</translation>
    </message>
    <message>
        <source>LinkDisconnectDeviceMessageContent</source>
        <translation>Connect a scanner</translation>
    </message>
    <message>
        <source>LinkOccupyDeviceMessageContent</source>
        <translation>Why can I not scan?</translation>
    </message>
    <message>
        <source>LinkSleepDeviceMessageContent</source>
        <translation>Power settings</translation>
    </message>
    <message>
        <source>MoreThanOneScanner</source>
        <translation>More than one scanner is connected. Connect only one scanner.</translation>
    </message>
    <message>
        <source>MultiDeviceConnect</source>
        <translation>Several scanners are connected.</translation>
    </message>
    <message>
        <source>MultiDeviceConnectUSBPower</source>
        <translation>Several scanners are connected; one runs on USB power.</translation>
    </message>
    <message>
        <source>MultiDeviceConnectWiFi</source>
        <translation>Several scanners are connected over Wi-Fi.</translation>
    </message>
    <message>
        <source>NewURLCommon</source>
        <translation>/en/</translation>
    </message>
    <message>
        <source>OnlineUpdateAppNotFound</source>
        <translation>The online updater is not installed.</translation>
    </message>
    <message>
        <source>OnlineUpdateAppOpenFailed</source>
        <translation>The online updater could not be started.</translation>
    </message>
    <message>
        <source>OpenConfigurationFailed</source>
        <translation>The settings could not be opened.</translation>
    </message>
    <message>
        <source>PCWifiErrNetworkPort</source>
        <translation>Network scanners cannot announce themselves: the reception port cannot be used (error %1). Choose another port in the preferences.</translation>
    </message>
    <message>
        <source>PDFConfirm</source>
        <translation>Confirm:</translation>
    </message>
    <message>
        <source>PDFMessage</source>
        <translation>Enter the password that protects the PDF files of this scan.</translation>
    </message>
    <message>
        <source>PDFPassword</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>PDFTitle</source>
        <translation>PDF Password</translation>
    </message>
    <message>
        <source>PSWMessageContent</source>
        <translation>The scanner's password is not correct.</translation>
    </message>
    <message>
        <source>ProgramEnvironmentExceptionally</source>
        <translation>The program environment is not as expected (error %1).</translation>
    </message>
    <message>
        <source>QCloud_OFF_Device_Connect_Pop_Contents</source>
        <translation>The %1 is connected. Cloud scanning is off.</translation>
    </message>
    <message>
        <source>QCloud_OFF_Device_Connect_WiFi_Pop_Contents</source>
        <translation>The %1 is connected over Wi-Fi. Cloud scanning is off.</translation>
    </message>
    <message>
        <source>QCloud_ON_Device_Connect_Pop_Contents</source>
        <translation>The %1 is connected. Cloud scanning is on.</translation>
    </message>
    <message>
        <source>QCloud_Scanning_Pop_Contents</source>
        <translation>The %1 is scanning for the cloud service.</translation>
    </message>
    <message>
        <source>QCloud_Tool_Pop_Contents</source>
        <translation>The %1 is being set up by a tool over USB.</translation>
    </message>
    <message>
        <source>QCloud_Wifi_UserLogIn_Connect_Pop_Contents</source>
        <translation>Sign in to use the scanner over Wi-Fi.</translation>
    </message>
    <message>
        <source>QueltQvMon</source>
        <translation>Scanner</translation>
    </message>
    <message>
        <source>STEP_CONNECT</source>
        <translation>Open the scanner and turn it on</translation>
    </message>
    <message>
        <source>ScanCancelBtn</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>ScanToDazuWindowMsg</source>
        <translation>The documents are being stored...</translation>
    </message>
    <message>
        <source>ScanWindowPageCount</source>
        <translation>Pages scanned: %1</translation>
    </message>
    <message>
        <source>ScanWindowTitle</source>
        <translation>Scanning</translation>
    </message>
    <message>
        <source>SheetWindowApplyText</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>SheetWindowCancelText</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>SheetWindowDeleteText</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>SheetWindowNoText</source>
        <translation>No</translation>
    </message>
    <message>
        <source>SheetWindowNotApplyText</source>
        <translation>Don't Apply</translation>
    </message>
    <message>
        <source>SheetWindowNotDeleteText</source>
        <translation>Don't Delete</translation>
    </message>
    <message>
        <source>SheetWindowOkText</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>SheetWindowYesText</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>SleepDeviceMessageContent</source>
        <translation>The %1 went to sleep.</translation>
    </message>
    <message>
        <source>UnknownDeviceTypeMessageContent</source>
        <translation>A scanner of a model this version does not know was connected. Update the software to use it.</translation>
    </message>
    <message>
        <source>WAITING_ATTENTION</source>
        <translation>While the firmware is updated:</translation>
    </message>
    <message>
        <source>WAITING_ATTENTION_1</source>
        <translation>Keep the scanner switched on and connected. Do not open its cover, press its buttons or unplug its cable until the update has finished.</translation>
    </message>
    <message>
        <source>WAITING_ATTENTION_1_NO</source>
        <translation>Keep the scanner switched on and connected until the update has finished.</translation>
    </message>
    <message>
        <source>WAITING_ATTENTION_2</source>
        <translation>Do not put the computer to sleep.</translation>
    </message>
    <message>
        <source>WAITING_ATTENTION_2_2</source>
        <translation>Do not put the computer to sleep or close its lid.</translation>
    </message>
    <message>
        <source>WAITING_ATTENTION_2_NO</source>
        <translation>Do not put the computer to sleep.</translation>
    </message>
    <message>
        <source>WAITING_ATTENTION_3</source>
        <translation>The scanner restarts by itself when the update is done.</translation>
    </message>
    <message>
        <source>WAITING_ATTENTION_3_NO</source>
        <translation>When the update is done, switch the scanner off and on again.</translation>
    </message>
    <message>
        <source>WAITING_BTN</source>
        <translation>Show the update tool</translation>
    </message>
    <message>
        <source>WaitWindowAIGuLuCount1</source>
        <translation>%1 of %2 pages</translation>
    </message>
    <message>
        <source>WaitWindowAIGuLuCount2</source>
        <translation>are being recognised.</translation>
    </message>
    <message>
        <source>WaitWindowImageCount</source>
        <translation>%1 page(s), %2 sheet(s)</translation>
    </message>
    <message>
        <source>WaitWindowImageHandleContent</source>
        <translation>Processed</translation>
    </message>
    <message>
        <source>WaitWindowScanContent</source>
        <translation>Scanned</translation>
    </message>
    <message>
        <source>WaitWindowSheetConnector</source>
        <translation>/</translation>
    </message>
    <message>
        <source>WaitWindowSheetCount</source>
        <translation>%1 sheet(s)</translation>
    </message>
    <message>
        <source>WaitWindowTitle</source>
        <translation>Scanning</translation>
    </message>
    <message>
        <source>content_type_businesscard</source>
        <translation>Business cards</translation>
    </message>
    <message>
        <source>content_type_document</source>
        <translation>Documents</translation>
    </message>
    <message>
        <source>content_type_invoice</source>
        <translation>Invoices</translation>
    </message>
    <message>
        <source>content_type_photo</source>
        <translation>Photos</translation>
    </message>
    <message>
        <source>content_type_receipt</source>
        <translation>Receipts</translation>
    </message>
    <message>
        <source>device connect</source>
        <translation>The %1 is connected. Profile: %2</translation>
    </message>
    <message>
        <source>device connect USB power</source>
        <translation>The %1 is connected and runs on USB power.</translation>
    </message>
    <message>
        <source>device connect WiFi</source>
        <translation>The %1 is connected over Wi-Fi.</translation>
    </message>
    <message>
        <source>device connect falcon</source>
        <translation>The %1 is connected.</translation>
    </message>
    <message>
        <source>device disconnect</source>
        <translation>No scanner is connected.</translation>
    </message>
    <message>
        <source>errNoPassword</source>
        <translation>Enter a password.</translation>
    </message>
    <message>
        <source>errSamePassword</source>
        <translation>The two passwords differ. Enter the same password twice.</translation>
    </message>
    <message>
        <source>iDS_TITLE_CANCEL_SCANMODECHANGE</source>
        <translation>Cancel the scan mode change</translation>
    </message>
    <message>
        <source>occupy by PCWifi</source>
        <translation>The %1 is used by another computer over Wi-Fi.</translation>
    </message>
    <message>
        <source>occupy by Tool</source>
        <translation>The %1 is being set up by a tool.</translation>
    </message>
    <message>
        <source>occupy by WifiTool</source>
        <translation>The %1 is held by the Wi-Fi setup tool.</translation>
    </message>
    <message>
        <source>occupy by WifiTool Using</source>
        <translation>The %1 is in use by the Wi-Fi setup tool.</translation>
    </message>
    <message>
        <source>occupy device</source>
        <translation>The %1 is used by another program.</translation>
    </message>
    <message>
        <source>occupy device using</source>
        <translation>The %1 is in use by another program.</translation>
    </message>
    <message>
        <source>release bracken</source>
        <translation>The application has released the scanner. Its own profiles are back.</translation>
    </message>
    <message>
        <source>reserve disable scan</source>
        <translation>The %1 is reserved by %2. Its scan button is off.</translation>
    </message>
    <message>
        <source>reserve enable scan</source>
        <translation>An application has taken the scanner over. Profile: %1</translation>
    </message>
    <message>
        <source>scan_date_format_0</source>
        <translation>yyyyMMdd</translation>
    </message>
    <message>
        <source>scan_date_format_1</source>
        <translation>yyyy-MM-dd</translation>
    </message>
    <message>
        <source>scan_date_format_10</source>
        <translation>MM-dd-yyyy</translation>
    </message>
    <message>
        <source>scan_date_format_11</source>
        <translation>MM_dd_yyyy</translation>
    </message>
    <message>
        <source>scan_date_format_12</source>
        <translation>MMddyyyyHHmmss</translation>
    </message>
    <message>
        <source>scan_date_format_13</source>
        <translation>MM-dd-yyyy-HH-mm-ss</translation>
    </message>
    <message>
        <source>scan_date_format_14</source>
        <translation>MM_dd_yyyy_HH_mm_ss</translation>
    </message>
    <message>
        <source>scan_date_format_15</source>
        <translation>ddMMyyyy</translation>
    </message>
    <message>
        <source>scan_date_format_16</source>
        <translation>dd-MM-yyyy</translation>
    </message>
    <message>
        <source>scan_date_format_17</source>
        <translation>dd_MM_yyyy</translation>
    </message>
    <message>
        <source>scan_date_format_18</source>
        <translation>ddMMyyyyHHmmss</translation>
    </message>
    <message>
        <source>scan_date_format_19</source>
        <translation>dd-MM-yyyy-HH-mm-ss</translation>
    </message>
    <message>
        <source>scan_date_format_2</source>
        <translation>yyyy_MM_dd</translation>
    </message>
    <message>
        <source>scan_date_format_20</source>
        <translation>dd_MM_yyyy_HH_mm_ss</translation>
    </message>
    <message>
        <source>scan_date_format_21</source>
        <translation>yyyy年MM月dd日</translation>
    </message>
    <message>
        <source>scan_date_format_3</source>
        <translation>yyyyMMddHHmmss</translation>
    </message>
    <message>
        <source>scan_date_format_4</source>
        <translation>yyyy-MM-dd-HH-mm-ss</translation>
    </message>
    <message>
        <source>scan_date_format_5</source>
        <translation>yyyy_MM_dd_HH_mm_ss</translation>
    </message>
    <message>
        <source>scan_date_format_51</source>
        <translation>yyyy年MM月dd日HH時mm分ss秒</translation>
    </message>
    <message>
        <source>scan_date_format_6</source>
        <translation>yyyyMMddHHmmssSSS</translation>
    </message>
    <message>
        <source>scan_date_format_7</source>
        <translation>yyyy-MM-dd-HH-mm-ss-SSS</translation>
    </message>
    <message>
        <source>scan_date_format_8</source>
        <translation>yyyy_MM_dd_HH_mm_ss_SSS</translation>
    </message>
    <message>
        <source>scan_date_format_81</source>
        <translation>yyyy年MM月dd日HH時mm分ss秒SSS</translation>
    </message>
    <message>
        <source>scan_date_format_9</source>
        <translation>MMddyyyy</translation>
    </message>
    <message>
        <source>scan_date_format_key</source>
        <translation>scan_date_format_</translation>
    </message>
    <message>
        <source>userNotificationText</source>
        <translation>%1: %3 saved to "%2"</translation>
    </message>
    <message>
        <source>userNotificationText_SDK</source>
        <translation>%2 sent to %1</translation>
    </message>
    <message>
        <source>IDS_Meta_NofileSelected</source>
        <translation>No file selected</translation>
    </message>
    <message>
        <source>IDS_MetaTitle_ImageView</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>IDS_MetaTitle_BasicInfo</source>
        <translation>Basic information</translation>
    </message>
    <message>
        <source>IDS_MetaTitle_DocInfo</source>
        <translation>Document</translation>
    </message>
    <message>
        <source>IDS_MetaTitle_CardInfo</source>
        <translation>Business card</translation>
    </message>
    <message>
        <source>IDS_MetaTitle_PhotoInfo</source>
        <translation>Photo</translation>
    </message>
    <message>
        <source>IDS_MetaTitle_ReceiptInfo</source>
        <translation>Receipt</translation>
    </message>
    <message>
        <source>IDS_MetaTitle_ReceiptView</source>
        <translation>Receipt</translation>
    </message>
    <message>
        <source>IDS_MetaTitle_ReceiptInvoiceView</source>
        <translation>Receipt/Invoice</translation>
    </message>
    <message>
        <source>IDS_MetaTitle_LevelView</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>IDS_Metainfo_AddLabel</source>
        <translation>Add a tag</translation>
    </message>
    <message>
        <source>IDS_MetaTitle_TagInfo</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>IDS_Metabasic_title</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>IDS_Metabasic_doctype</source>
        <translation>Document type</translation>
    </message>
    <message>
        <source>IDS_Meta_ImgButton_FullDisPlay</source>
        <translation>Show the whole page</translation>
    </message>
    <message>
        <source>IDS_Meta_ImgButton_MatchWidth</source>
        <translation>Fit to width</translation>
    </message>
    <message>
        <source>IDS_Meta_BasicInfo_Doctype_Invoice</source>
        <translation>Invoice</translation>
    </message>
    <message>
        <source>IDS_SearchField_placeholderString</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>IDS_Search_For_Date_Window_Cancel_Button_Title</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>IDS_Search_For_Date_Window_Date_Type_Select_title</source>
        <translation>Search by:</translation>
    </message>
    <message>
        <source>IDS_Search_For_Date_Window_Ok_Button_Title</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>IDS_Search_For_Date_Window_Title</source>
        <translation>Choose the dates to search between.</translation>
    </message>
    <message>
        <source>IDS_Search_Keyword_Tooltip</source>
        <translation>Search the synced titles</translation>
    </message>
    <message>
        <source>IDS_SortButton_MenuItem_ModifyDate_Title</source>
        <translation>Date Modified</translation>
    </message>
    <message>
        <source>IDS_SortButton_MenuItem_ScanDate_Title</source>
        <translation>Scan Date</translation>
    </message>
    <message>
        <source>IDS_TITLE_WARNING_CANNOT_OPEN</source>
        <translation>The image check window cannot be opened.</translation>
    </message>
    <message>
        <source>IDS_Title_Button_Search_History_Delete</source>
        <translation>Clear Search History</translation>
    </message>
    <message>
        <source>IDS_Title_SearchField_MenuItem_DocumentsType</source>
        <translation>Document Type</translation>
    </message>
    <message>
        <source>IDS_ToolBar_SearchView_ToolTip</source>
        <translation>Search the contents</translation>
    </message>
    <message>
        <source>IDS_ToolTip_SearchField_MenuItem_Card</source>
        <translation>Search business cards</translation>
    </message>
    <message>
        <source>IDS_ToolTip_SearchField_MenuItem_CompanyName</source>
        <translation>Search by company name</translation>
    </message>
    <message>
        <source>IDS_ToolTip_SearchField_MenuItem_Date</source>
        <translation>Search by date</translation>
    </message>
    <message>
        <source>IDS_ToolTip_SearchField_MenuItem_Document</source>
        <translation>Search documents</translation>
    </message>
    <message>
        <source>IDS_ToolTip_SearchField_MenuItem_Invoice</source>
        <translation>Search invoices</translation>
    </message>
    <message>
        <source>IDS_ToolTip_SearchField_MenuItem_Label</source>
        <translation>Search by label</translation>
    </message>
    <message>
        <source>IDS_ToolTip_SearchField_MenuItem_PersonName</source>
        <translation>Search by person's name</translation>
    </message>
    <message>
        <source>IDS_ToolTip_SearchField_MenuItem_Photo</source>
        <translation>Search photos</translation>
    </message>
    <message>
        <source>IDS_ToolTip_SearchField_MenuItem_Receipt</source>
        <translation>Search receipts</translation>
    </message>
    <message>
        <source>IDS_ToolTip_SearchField_MenuItem_ReceiptInvoice</source>
        <translation>Search receipts and invoices</translation>
    </message>
    <message>
        <source>IDS_ToolTip_SearchField_MenuItem_Title</source>
        <translation>Search by title</translation>
    </message>
    <message>
        <source>IDS_ToolTip_SearchField_MenuItem_VendorName</source>
        <translation>Search by store name</translation>
    </message>
    <message>
        <source>IDS_WINDOW_TITLE_DAZU</source>
        <translation>Quvindra Zove</translation>
    </message>
    <message>
        <source>IDS_Metabasic_filesize</source>
        <translation>File Size</translation>
    </message>
    <message>
        <source>IDS_Metabasic_totalpage</source>
        <translation>Pages</translation>
    </message>
    <message>
        <source>IDS_Metabasic_filepath</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>IDS_Metabasic_extapp</source>
        <translation>Sent To</translation>
    </message>
    <message>
        <source>IDS_CloudMetabasic_SearchablePDF</source>
        <translation>Searchable PDF</translation>
    </message>
    <message>
        <source>IDS_PDF_HAS_PASSWORD</source>
        <translation>Protected</translation>
    </message>
    <message>
        <source>IDS_Meta_View_MultiSelected_Text</source>
        <translation>Multiple selected</translation>
    </message>
    <message>
        <source>IDS_Meta_BasicInfo_Page</source>
        <translation>%1 page</translation>
    </message>
    <message>
        <source>IDS_Meta_BasicInfo_Pages</source>
        <translation>%1 pages</translation>
    </message>
    <message>
        <source>IDS_Metadoc_memo</source>
        <translation>Memo</translation>
    </message>
    <message>
        <source>IDS_Metadoc_date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>IDS_Metaphoto_memo</source>
        <translation>Memo</translation>
    </message>
    <message>
        <source>IDS_Metaphoto_date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>title_part_Company</source>
        <translation>(Company)</translation>
    </message>
    <message>
        <source>title_part_Name</source>
        <translation>(Name)</translation>
    </message>
    <message>
        <source>title_part_Department</source>
        <translation>(Department)</translation>
    </message>
    <message>
        <source>title_part_JobTitle</source>
        <translation>(Job title)</translation>
    </message>
    <message>
        <source>title_part_ZipCode</source>
        <translation>(Postal code)</translation>
    </message>
    <message>
        <source>title_part_Address</source>
        <translation>(Address)</translation>
    </message>
    <message>
        <source>title_part_PhoneNumber</source>
        <translation>(Phone)</translation>
    </message>
    <message>
        <source>title_part_FAXNumber</source>
        <translation>(Fax)</translation>
    </message>
    <message>
        <source>title_part_Mobile</source>
        <translation>(Mobile)</translation>
    </message>
    <message>
        <source>title_part_Email</source>
        <translation>(E-mail)</translation>
    </message>
    <message>
        <source>title_part_Website</source>
        <translation>(Website)</translation>
    </message>
    <message>
        <source>title_part_Vendor</source>
        <translation>(Store)</translation>
    </message>
    <message>
        <source>title_part_PaymentMethod</source>
        <translation>(Payment method)</translation>
    </message>
    <message>
        <source>title_part_CardType</source>
        <translation>(Card type)</translation>
    </message>
    <message>
        <source>title_part_CardNum</source>
        <translation>(Card number)</translation>
    </message>
    <message>
        <source>title_part_Tax</source>
        <translation>(Tax)</translation>
    </message>
    <message>
        <source>title_part_Amount</source>
        <translation>(Amount)</translation>
    </message>
    <message>
        <source>title_part_Currency</source>
        <translation>(Currency)</translation>
    </message>
    <message>
        <source>title_part_Refno</source>
        <translation>(Reference number)</translation>
    </message>
    <message>
        <source>title_part_Terms</source>
        <translation>(Terms)</translation>
    </message>
    <message>
        <source>title_part_ScanDate</source>
        <translation>(Scan date)</translation>
    </message>
    <message>
        <source>title_part_ReceiptDate</source>
        <translation>(Receipt date)</translation>
    </message>
    <message>
        <source>IDS_DATASYNCED_REFRESH_BUTTON_TOOLTIP</source>
        <translation>Fetch the synced data again</translation>
    </message>
    <message>
        <source>IDS_LaunchManager_Failed</source>
        <translation>The scanner settings application could not be started.</translation>
    </message>
    <message>
        <source>IDS_OMBRA_Toolbar_Account_Tooltip</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>IDS_OpenManagerSetting_Failed</source>
        <translation>The scanner settings could not be opened. Try again when the scan has finished.</translation>
    </message>
    <message>
        <source>IDS_Open_Scan_Setting_Window_Title</source>
        <translation>Scan Settings</translation>
    </message>
    <message>
        <source>IDS_Open_Scan_Window_Title</source>
        <translation>Scan</translation>
    </message>
    <message>
        <source>IDS_SearchView_Expand_Button_Tooltip</source>
        <translation>Drag to change the width of the search field</translation>
    </message>
    <message>
        <source>IDS_Search_Button_Tooltip</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>IDS_TOOLBAR_DATASYNC_TOOLTIP</source>
        <translation>Show the data synced with the cloud service</translation>
    </message>
    <message>
        <source>IDS_ToolBar_Favorite_Button_ToolTip</source>
        <translation>Show favourites only</translation>
    </message>
    <message>
        <source>IDS_ToolBar_Notice_Button_Disable_ToolTip</source>
        <translation>There are no notices</translation>
    </message>
    <message>
        <source>IDS_ToolBar_Notice_Button_Enable_ToolTip</source>
        <translation>Show the notices</translation>
    </message>
    <message>
        <source>IDS_ToolBar_Refresh_Button_ToolTip</source>
        <translation>Read the selected folder again</translation>
    </message>
    <message>
        <source>IDS_ToolBar_Scan_Button_NewToolTip</source>
        <translation>Open the scanner settings</translation>
    </message>
    <message>
        <source>IDS_ToolBar_Scan_Button_ToolTip</source>
        <translation>Open the scan window</translation>
    </message>
    <message>
        <source>IDS_ToolBar_Scan_Button_ToolTip_Scanning</source>
        <translation>A scan is running</translation>
    </message>
    <message>
        <source>IDS_ToolBar_Sort_Button_ToolTip</source>
        <translation>Change the sort order</translation>
    </message>
    <message>
        <source>IDS_ToolBar_Sort_Menu_Button_ToolTip</source>
        <translation>Choose what to sort by</translation>
    </message>
    <message>
        <source>IDS_ToolBar_SwitchMode_Data_Button_ToolTip</source>
        <translation>List view</translation>
    </message>
    <message>
        <source>IDS_ToolBar_SwitchMode_Summary_Button_ToolTip</source>
        <translation>Summary view</translation>
    </message>
    <message>
        <source>IDS_ToolBar_SwitchMode_Thumbnail_Button_ToolTip</source>
        <translation>Thumbnail view</translation>
    </message>
    <message>
        <source>IDS_ToolBar_SwitchView_Dazu_Button_ToolTip</source>
        <translation>Show the contents on this computer</translation>
    </message>
    <message>
        <source>IDS_ToolBar_SwitchView_Expand_Collapse_Button_ToolTip</source>
        <translation>Show or hide the information panel</translation>
    </message>
    <message>
        <source>IDS_ToolBar_SwitchView_QCloud_Button_ToolTip</source>
        <translation>Show the contents in the cloud service</translation>
    </message>
    <message>
        <source>IDS_Metabasic_filetype</source>
        <translation>File Type</translation>
    </message>
    <message>
        <source>IDS_revealFileInFinder_ToolTip</source>
        <translation>Show in the file manager</translation>
    </message>
    <message>
        <source>OK_BUTTON</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>STF_TITLE</source>
        <translation>Save to Folder</translation>
    </message>
    <message>
        <source>STF_OPEN_ERR</source>
        <translation>Save to Folder opens by itself when a scan is sent to a folder. It cannot be started on its own.</translation>
    </message>
    <message>
        <source>CAN_NOT_SAVE_IN_KEYCHAIN</source>
        <translation>The account name and password could not be stored in the keychain.</translation>
    </message>
    <message>
        <source>CHANGING_PWD_FAILED</source>
        <translation>The stored account name and password could not be replaced.</translation>
    </message>
    <message>
        <source>DELETE_BUTTON</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>NOT_DELETE_BUTTON</source>
        <translation>Don't Delete</translation>
    </message>
    <message>
        <source>DIALOG_TITLE</source>
        <translation>Save to Folder</translation>
    </message>
    <message>
        <source>DIALOG_WARNING_MSG</source>
        <translation>Choose the folder to save the documents in.</translation>
    </message>
    <message>
        <source>NAMEHISTORY</source>
        <translation>Name History</translation>
    </message>
    <message>
        <source>MSG_FILE_NAME_EMPTY</source>
        <translation>Type a name for the document.</translation>
    </message>
    <message>
        <source>MSG_FILE_NAME_LENGTH</source>
        <translation>A file name can have at most %1 characters.</translation>
    </message>
    <message>
        <source>MSG_FILE_NAME_LENGTH_MAX</source>
        <translation>A document name can have at most %1 characters.</translation>
    </message>
    <message>
        <source>SAME_FILE_NAME_LIST_MSG</source>
        <translation>Two documents would be saved as “%1”. Give one of them another name.</translation>
    </message>
    <message>
        <source>SAME_FILE_NAME_MSG</source>
        <translation>“%1” is already in the folder. Do you want to replace it?</translation>
    </message>
    <message>
        <source>YES_TO_ALL_BUTTON</source>
        <translation>Yes to All</translation>
    </message>
    <message>
        <source>SAVE_FILES_FAILED_NEW</source>
        <translation>The documents could not be saved. Your changes are still in the window.</translation>
    </message>
    <message>
        <source>SYE_FILE_CANT_BE_USED</source>
        <translation>This name cannot be used. A name cannot begin with a dot or contain a slash or a colon.</translation>
    </message>
    <message>
        <source>STF_CHOOSE_FOLDER_TITLE</source>
        <translation>Choose the folder to save the documents in</translation>
    </message>
    <message>
        <source>STF_CHOOSE_FOLDER_BUTTON</source>
        <translation>Choose…</translation>
    </message>
    <message>
        <source>STF_CHOOSE_FOLDER_TOOLTIP</source>
        <translation>Choose the folder to save the documents in</translation>
    </message>
    <message>
        <source>STF_FILE_SIZE_TITLE</source>
        <translation>Document size: %1 MB</translation>
    </message>
    <message>
        <source>STF_TOTAL_FILE_SIZE_TITLE</source>
        <translation>Total size: %1 MB</translation>
    </message>
    <message>
        <source>STF_FILE_TYPE_TITLE</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>STF_LOCAL_FOLDER_TITLE</source>
        <translation>Save in:</translation>
    </message>
    <message>
        <source>STF_MSG_CONSERVE_FAILED</source>
        <translation>The documents could not be prepared for saving. Nothing was changed.</translation>
    </message>
    <message>
        <source>STF_MSG_CONSERVE_FAILED_NOT_REGISTER_TO_DAZU</source>
        <translation>The files could not be prepared for saving. Nothing was changed.</translation>
    </message>
    <message>
        <source>STF_MSG_DELETE</source>
        <translation>Do you want to remove this page? A document of one page is removed from the list.</translation>
    </message>
    <message>
        <source>STF_MSG_DELETE_FILES</source>
        <translation>Do you want to delete the scanned documents?</translation>
    </message>
    <message>
        <source>STF_MSG_DELETE_FILES_NOT_REGISTER_TO_DAZU</source>
        <translation>Do you want to delete the scanned files?</translation>
    </message>
    <message>
        <source>STF_MSG_FOLDER_NOT_WRITABLE</source>
        <translation>Files cannot be saved in “%1”. Choose another folder.</translation>
    </message>
    <message>
        <source>STF_MSG_NO_FILES</source>
        <translation>The file “%1” is no longer there, so the documents cannot be saved.</translation>
    </message>
    <message>
        <source>STF_MSG_REPLACE_FAILED</source>
        <translation>The edited pages could not be written (%1). Nothing was changed.</translation>
    </message>
    <message>
        <source>STF_MSG_REPLACE_FAILED_NOT_REGISTER_TO_DAZU</source>
        <translation>The edited files could not be written (%1). Nothing was changed.</translation>
    </message>
    <message>
        <source>STF_NUMBER_TITLE</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>STF_PHOTO_DATE_TITLE</source>
        <translation>Photo Date</translation>
    </message>
    <message>
        <source>STF_PREVIEW_TOOLTIP</source>
        <translation>The current page of the selected document</translation>
    </message>
    <message>
        <source>STF_APPLY_TO_ALL_PHOTO_TITLE</source>
        <translation>Use one date for all photos</translation>
    </message>
    <message>
        <source>STF_PHOTODATE_TITLE</source>
        <translation>Photo date:</translation>
    </message>
    <message>
        <source>STF_PHOTODATE_CALENDAR_TOOLTIP</source>
        <translation>Choose the date in a calendar.</translation>
    </message>
    <message>
        <source>STF_ZOOM_TOOLTIP</source>
        <translation>Drag to zoom the page; at the left end the page fits the view.</translation>
    </message>
    <message>
        <source>STF_SAVE_BUTTON</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>STF_SHOW_FOLDER_CHECK</source>
        <translation>Show the folder after saving</translation>
    </message>
    <message>
        <source>STF_TABLEVIEW_HEADER_TITLE</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>STF_TABLEVIEW_TEXTFILED_TITLE</source>
        <translation>Documents</translation>
    </message>
    <message>
        <source>STF_TOP_PAGE_BUTTON</source>
        <translation>First</translation>
    </message>
    <message>
        <source>STF_PREVIOUS_PAGE_BUTTON</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>STF_NEXT_PAGE_BUTTON</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>STF_BOTTOM_PAGE_BUTTON</source>
        <translation>Last</translation>
    </message>
    <message>
        <source>STF_ROTATE_LEFT_BUTTON</source>
        <translation>Turn Left</translation>
    </message>
    <message>
        <source>STF_ROTATE_RIGHT_BUTTON</source>
        <translation>Turn Right</translation>
    </message>
    <message>
        <source>STF_DELETE_PAGE_BUTTON</source>
        <translation>Remove Page</translation>
    </message>
    <message>
        <source>TOP_PAGE_TOOLTIP</source>
        <translation>Go to the first page</translation>
    </message>
    <message>
        <source>PREVIOUS_PAGE_TOOLTIP</source>
        <translation>Go to the previous page</translation>
    </message>
    <message>
        <source>NEXT_PAGE_TOOLTIP</source>
        <translation>Go to the next page</translation>
    </message>
    <message>
        <source>BOTTOM_PAGE_TOOLTIP</source>
        <translation>Go to the last page</translation>
    </message>
    <message>
        <source>LEFT_ROTATE_TOOLTIP</source>
        <translation>Turn the page to the left</translation>
    </message>
    <message>
        <source>RIGHT_ROTATE_TOOLTIP</source>
        <translation>Turn the page to the right</translation>
    </message>
    <message>
        <source>IMAGE_DELETE_TOOLTIP</source>
        <translation>Remove this page</translation>
    </message>
    <message>
        <source>STM_TITLE</source>
        <translation>Send by Mail</translation>
    </message>
    <message>
        <source>STM_OPEN_ERR</source>
        <translation>Send by Mail opens by itself when a scan is sent by mail. It cannot be started on its own.</translation>
    </message>
    <message>
        <source>STP_TITLE</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>STP_OPEN_ERR</source>
        <translation>Print opens by itself when a scan is sent to the printer. It cannot be started on its own.</translation>
    </message>
    <message>
        <source>STP_LAUNCHER_NAME</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>STP_BUNDLE_MISSING</source>
        <translation>The print component cannot be found. Install the suite again, then try again.</translation>
    </message>
    <message>
        <source>STM_LEFT_ROTATE_TOOLTIP</source>
        <translation>Rotate Left</translation>
    </message>
    <message>
        <source>STM_RIGHT_ROTATE_TOOLTIP</source>
        <translation>Rotate Right</translation>
    </message>
    <message>
        <source>STM_IMAGE_DELETE_TOOLTIP</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>STM_MSG_DELETE</source>
        <translation>The page is removed from the files to send. Go on?</translation>
    </message>
    <message>
        <source>STM_MSG_REPLACE_FAILED</source>
        <translation>The edited pages could not replace the scanned files. The edited copies are in the folder %1.</translation>
    </message>
    <message>
        <source>STM_MSG_CONSERVE_FAILED</source>
        <translation>The edited pages could not be saved. (%1)</translation>
    </message>
    <message>
        <source>STM_MSG_TITLE</source>
        <translation>Send by Mail</translation>
    </message>
    <message>
        <source>STM_MSG_WND_TITLE</source>
        <translation>Send by Mail</translation>
    </message>
    <message>
        <source>CHANGE_BUTTON</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>STM_MSG_NO_MAIL_PROGRAM</source>
        <translation>No mail program is set. Choose a default mail program in the desktop's settings, then send the files again.</translation>
    </message>
    <message>
        <source>STM_MSG_NO_SUPPORT_TOOL</source>
        <translation>The default mail program cannot be started. Check the desktop's default mail program, then send the files again.</translation>
    </message>
    <message>
        <source>STM_MSG_NOT_Access</source>
        <translation>The files cannot be read or copied. (Error %1)</translation>
    </message>
    <message>
        <source>STM_MSG_SEND_ERR</source>
        <translation>The files could not be handed to the mail program. (%1)</translation>
    </message>
    <message>
        <source>STM_MSG_ATTACHFIlEINFO</source>
        <translation>The attachments are larger than %1 MB (%2 MB in all). Send them anyway?</translation>
    </message>
    <message>
        <source>CHECK_FILES_ERROR</source>
        <translation>Some of the scanned files no longer exist.</translation>
    </message>
    <message>
        <source>STM_MSG_NO_FILES</source>
        <translation>The file %1 cannot be read.</translation>
    </message>
    <message>
        <source>STM_MSG_NO_FILES_GIVEN</source>
        <translation>There are no files to send.</translation>
    </message>
    <message>
        <source>STM_MSG_FOLDERINFO</source>
        <translation>The scanned files are saved in the folder %1. Delete them?</translation>
    </message>
    <message>
        <source>STM_MSG_DELETE_FILES</source>
        <translation>The mail was not sent. Delete the scanned files?</translation>
    </message>
    <message>
        <source>STM_MSG_DELETE_BTN_TITLE</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>STM_NOT_DELETE_BTN_TITLE</source>
        <translation>Keep</translation>
    </message>
    <message>
        <source>STM_MSG_FILE_NAME_LENGTH_MAX</source>
        <translation>A file name can have at most %1 characters.</translation>
    </message>
    <message>
        <source>STM_MSG_FILE_NAME_LENGTH</source>
        <translation>With its serial number, a file name can have at most %1 characters.</translation>
    </message>
    <message>
        <source>STM_SERIALIZE_BUTTON</source>
        <translation>Number the Files…</translation>
    </message>
    <message>
        <source>STM_SERIALIZE_TITLE</source>
        <translation>Number the Files</translation>
    </message>
    <message>
        <source>STM_SERIALIZE_NAME_LABEL</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>STM_SERIALIZE_DIGITS_LABEL</source>
        <translation>Digits:</translation>
    </message>
    <message>
        <source>STM_SERIALIZE_FIRST</source>
        <translation>First file: %1</translation>
    </message>
    <message>
        <source>STM_SERIALIZE_LAST</source>
        <translation>Last file: %1</translation>
    </message>
    <message>
        <source>STM_PREVIOUS_PAGE_TOOLTIP</source>
        <translation>Previous Page</translation>
    </message>
    <message>
        <source>STM_NEXT_PAGE_TOOLTIP</source>
        <translation>Next Page</translation>
    </message>
    <message>
        <source>STM_MSG_FILE_NAME_INVALID</source>
        <translation>Enter a file name.</translation>
    </message>
    <message>
        <source>STM_MSG_SYSTEM_SYMBOL_CANT_BE_USED</source>
        <translation>A file name cannot begin with a period or contain a slash or a colon.</translation>
    </message>
    <message>
        <source>STM_MSG_FILE_NAME_SAMEFILE</source>
        <translation>Two files have the name "%1". Give each file its own name.</translation>
    </message>
    <message>
        <source>STM_COLUMN_NUMBER</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>STM_COLUMN_FILE_NAME</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>STM_FILE_LIST_TITLE</source>
        <translation>Files to attach:</translation>
    </message>
    <message>
        <source>HISTORY</source>
        <translation>History</translation>
    </message>
    <message>
        <source>HISTORY_NONE_MENU</source>
        <translation>No names yet</translation>
    </message>
    <message>
        <source>CLEAN_MENU</source>
        <translation>Clear History</translation>
    </message>
    <message>
        <source>CLEAN_HISTORY_DIALOG_MSG</source>
        <translation>Clear the history of file names?</translation>
    </message>
    <message>
        <source>STM_DONT_SHOW_PREVIEW</source>
        <translation>Send at once next time, without this window</translation>
    </message>
    <message>
        <source>STM_TOTAL_SIZE</source>
        <translation>Total size: %1 MB</translation>
    </message>
    <message>
        <source>TempFileNoWriteAccess</source>
        <translation>The temporary folder cannot be written. (%1) The scanned files are saved in the folder %2. Keep them?</translation>
    </message>
    <message>
        <source>TempFileNoWriteAccessNoPath</source>
        <translation>The temporary folder cannot be written. (%1)</translation>
    </message>
    <message>
        <source>STM_CONFIG_TITLE</source>
        <translation>Send by Mail Settings</translation>
    </message>
    <message>
        <source>STM_CONFIG_SHOW_PREVIEW</source>
        <translation>Show the file list before sending</translation>
    </message>
    <message>
        <source>STM_CONFIG_SIZE_LABEL</source>
        <translation>Ask before sending attachments larger than</translation>
    </message>
    <message>
        <source>STM_CONFIG_SIZE_UNIT</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>STM_MSG_FIlESIZEINFO</source>
        <translation>Enter a size from 1 to 10 MB.</translation>
    </message>
    <message>
        <source>MAILSENDLAUNCHER_FILE_TOO_MANY</source>
        <translation>At most %1 files can be sent by mail at once.</translation>
    </message>
    <message>
        <source>MAILSENDLAUNCHER_FILE_TOO_LAGER</source>
        <translation>Files of %1 MB or more in all cannot be sent by mail.</translation>
    </message>
    <message>
        <source>PrintSendLauncher</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>NOIMAGEINFO</source>
        <translation>The file %1 cannot be found.</translation>
    </message>
    <message>
        <source>CONVERT_JPG_TO_PDF</source>
        <translation>Preparing the pages for printing...</translation>
    </message>
    <message>
        <source>NoWriteAccessMsg</source>
        <translation>The temporary folder cannot be written. (%1) The scanned files are saved in the folder %2. Keep them?</translation>
    </message>
    <message>
        <source>NoWriteAccessMsgNoPath</source>
        <translation>The temporary folder cannot be written. (%1)</translation>
    </message>
    <message>
        <source>DISK_VOLUME_TOO_LITTLE</source>
        <translation>There is not enough free disk space to prepare the pages.</translation>
    </message>
    <message>
        <source>ENSURE_VOLUME</source>
        <translation>Delete files you no longer need to make room.</translation>
    </message>
    <message>
        <source>DELETEFILES</source>
        <translation>Delete the scanned files?</translation>
    </message>
    <message>
        <source>STP_PROCESSING_ERROR</source>
        <translation>An error occurred while the program was processing. (%1)</translation>
    </message>
    <message>
        <source>STP_MSG_FILES_SAVED_IN_FOLDER</source>
        <translation>The scanned files were not printed. Delete them?</translation>
    </message>
    <message>
        <source>STP_DELETE_BUTTON</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>STP_NOT_DELETE_BUTTON</source>
        <translation>Keep</translation>
    </message>
    <message>
        <source>STP_PRINT_REFUSED</source>
        <translation>The printer refused the print job: %1</translation>
    </message>
    <message>
        <source>OutLetErrMsg</source>
        <translation>A part of the window is missing.</translation>
    </message>
    <message>
        <source>FilePathErrMsg</source>
        <translation>A file to print cannot be found.</translation>
    </message>
    <message>
        <source>FileOpErrMsg</source>
        <translation>A file cannot be read or written.</translation>
    </message>
    <message>
        <source>PrintInfoErrMsg</source>
        <translation>The printer settings cannot be read.</translation>
    </message>
    <message>
        <source>PrintOpErrMsg</source>
        <translation>The print job cannot be started.</translation>
    </message>
    <message>
        <source>NibLoadErrMsg</source>
        <translation>A window cannot be shown.</translation>
    </message>
    <message>
        <source>InstanceErrMsg</source>
        <translation>The pages cannot be prepared.</translation>
    </message>
    <message>
        <source>MemoryErrMsg</source>
        <translation>There is not enough memory.</translation>
    </message>
    <message>
        <source>ParamErrMsg</source>
        <translation>The files to print are not valid.</translation>
    </message>
    <message>
        <source>PrintCancelMsg</source>
        <translation>Printing was cancelled.</translation>
    </message>
    <message>
        <source>PrintExitMsg</source>
        <translation>Printing has ended.</translation>
    </message>
    <message>
        <source>AScale</source>
        <translation>Scale to fit</translation>
    </message>
    <message>
        <source>ARotate</source>
        <translation>Rotate automatically</translation>
    </message>
    <message>
        <source>ACenter</source>
        <translation>Centre</translation>
    </message>
    <message>
        <source>STP_LEAVE_FILES</source>
        <translation>Leave files</translation>
    </message>
    <message>
        <source>STP_ON</source>
        <translation>On</translation>
    </message>
    <message>
        <source>STP_OFF</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>STP_CONFIG_TITLE</source>
        <translation>Print Settings</translation>
    </message>
    <message>
        <source>STP_CONFIG_KEEP_FILES</source>
        <translation>Keep the scanned files after printing</translation>
    </message>
    <message>
        <source>STP_CONFIG_SHOW_DIALOG</source>
        <translation>Show the print dialog</translation>
    </message>
    <message>
        <source>IDS_tablecard_name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>IDS_tablecard_namekana</source>
        <translation>Name (Reading)</translation>
    </message>
    <message>
        <source>IDS_tablecard_company</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>IDS_tablecard_companykana</source>
        <translation>Company (Reading)</translation>
    </message>
    <message>
        <source>IDS_tablecard_department</source>
        <translation>Department</translation>
    </message>
    <message>
        <source>IDS_tablecard_jobtitle</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>IDS_tablecard_zip</source>
        <translation>ZIP Code</translation>
    </message>
    <message>
        <source>IDS_tablecard_address</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>IDS_tablecard_country</source>
        <translation>Country</translation>
    </message>
    <message>
        <source>IDS_tablecard_tel</source>
        <translation>Tel.</translation>
    </message>
    <message>
        <source>IDS_tablecard_fax</source>
        <translation>Fax</translation>
    </message>
    <message>
        <source>IDS_tablecard_mobile</source>
        <translation>Mobile</translation>
    </message>
    <message>
        <source>IDS_tablecard_email</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>IDS_tablecard_url</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>IDS_tablecard_date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>IDS_tabledoc_title</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>IDS_tabledoc_date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>IDS_tablephotos_Thumbnail</source>
        <translation>Thumbnail</translation>
    </message>
    <message>
        <source>IDS_tablephotos_title</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>IDS_tablephotos_date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>IDS_tablereceipt_vendor</source>
        <translation>Vendor</translation>
    </message>
    <message>
        <source>IDS_tablereceipt_vendorkana</source>
        <translation>Vendor (Reading)</translation>
    </message>
    <message>
        <source>IDS_tablereceipt_taxtype</source>
        <translation>Tax Type</translation>
    </message>
    <message>
        <source>IDS_tablereceipt_taxcategory</source>
        <translation>Tax Category</translation>
    </message>
    <message>
        <source>IDS_tablereceipt_category</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>IDS_tablereceipt_subcategory</source>
        <translation>Subcategory</translation>
    </message>
    <message>
        <source>IDS_tablereceipt_date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>IDS_tablereceiptinvoice_date</source>
        <translation>Invoice Date</translation>
    </message>
    <message>
        <source>IDS_tablereceipt_currency</source>
        <translation>Currency</translation>
    </message>
    <message>
        <source>IDS_tablereceipt_amount</source>
        <translation>Amount</translation>
    </message>
    <message>
        <source>IDS_tablereceipt_tax</source>
        <translation>Tax</translation>
    </message>
    <message>
        <source>IDS_tablereceipt_tax_gst</source>
        <translation>GST</translation>
    </message>
    <message>
        <source>IDS_tablereceipt_tax_pst</source>
        <translation>PST</translation>
    </message>
    <message>
        <source>IDS_tablereceipt_tax_hst</source>
        <translation>HST</translation>
    </message>
    <message>
        <source>IDS_tablereceipt_tax_qst</source>
        <translation>QST</translation>
    </message>
    <message>
        <source>IDS_tablereceipt_tax_other</source>
        <translation>Other Tax</translation>
    </message>
    <message>
        <source>IDS_tablereceipt_paymentmethod</source>
        <translation>Payment Method</translation>
    </message>
    <message>
        <source>IDS_tablereceipt_cardtype</source>
        <translation>Card Type</translation>
    </message>
    <message>
        <source>IDS_tablereceipt_cardnumber</source>
        <translation>Card Number</translation>
    </message>
    <message>
        <source>IDS_Metareceipt_Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>BeforeNextScan</source>
        <translation>Next scan in</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>seconds</translation>
    </message>
    <message>
        <source>CancelScanMsg</source>
        <translation>Do you want to stop scanning? The pages scanned so far are kept.</translation>
    </message>
    <message>
        <source>ContinueWndStopTitleFinch</source>
        <translation>Stop scanning?</translation>
    </message>
    <message>
        <source>ContinueWndStopMSGFinch</source>
        <translation>The pages scanned so far are saved. Do you want to stop scanning?</translation>
    </message>
    <message>
        <source>FinishMSGFinch</source>
        <translation>Click Finish to save the scanned pages.</translation>
    </message>
    <message>
        <source>ContinueMSGFinch</source>
        <translation>Load the next page and click Continue Scanning, or click Finish to save the scanned pages.</translation>
    </message>
    <message>
        <source>ContinueMsgA3Finch</source>
        <translation>Turn the folded sheet over and scan its other half to make one page of both halves.</translation>
    </message>
    <message>
        <source>ContinueWndTitleA3Finch</source>
        <translation>Scan the other half</translation>
    </message>
    <message>
        <source>ContinueWndMSGGannet</source>
        <translation>Place the next document on the mat and click Continue Scanning, or click Finish to save the scanned pages.</translation>
    </message>
    <message>
        <source>ContinueWndMSGWader</source>
        <translation>Load the next document and click Continue Scanning, or click Finish to save the scanned pages.</translation>
    </message>
    <message>
        <source>ContinueScanBtn</source>
        <translation>Continue Scanning</translation>
    </message>
    <message>
        <source>PauseScanBtn</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Scanning</source>
        <translation>Scanning</translation>
    </message>
    <message>
        <source>ScanCancelBtnOsprey</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>TimerScanTitle</source>
        <translation>Timed scanning</translation>
    </message>
    <message>
        <source>TimerScanWindowTitle</source>
        <translation>Timed Scan</translation>
    </message>
    <message>
        <source>TimerScanContinueWndTitle</source>
        <translation>The timed scan has paused</translation>
    </message>
    <message>
        <source>TimerScanContinueWndMsg</source>
        <translation>Click Scan Again to go on with the timed scan, or click Finish to save the scanned pages.</translation>
    </message>
    <message>
        <source>TimerScanOnceAgain</source>
        <translation>Scan Again</translation>
    </message>
    <message>
        <source>TurnOverPageContinueWndTitle</source>
        <translation>Turn the page</translation>
    </message>
    <message>
        <source>TurnOverPageContinueWndMsg</source>
        <translation>Turn to the next page and click Continue Scanning, or click Finish to save the scanned pages.</translation>
    </message>
    <message>
        <source>ScanBackFaceContinueWndTitle</source>
        <translation>Turn the sheets over to scan their backs</translation>
    </message>
    <message>
        <source>CropModeSelect_CheckCorrect_Tip</source>
        <translation>Check the corrected pages first.</translation>
    </message>
    <message>
        <source>CropSelectWndHelpURL</source>
        <translation>crop_select</translation>
    </message>
    <message>
        <source>Crop_Select_Correct</source>
        <translation>Correct</translation>
    </message>
    <message>
        <source>Crop_Select_Finish</source>
        <translation>Finish</translation>
    </message>
    <message>
        <source>Crop_Select_Saved</source>
        <translation>Saved:</translation>
    </message>
    <message>
        <source>Crop_Select_Title</source>
        <translation>Choose how the scanned pages are cropped</translation>
    </message>
    <message>
        <source>Crop_Select_Window_Title</source>
        <translation>Crop Pages</translation>
    </message>
    <message>
        <source>DeviceName</source>
        <translation>Scanner: %1</translation>
    </message>
    <message>
        <source>DlgCropURL</source>
        <translation>crop_message</translation>
    </message>
    <message>
        <source>DlgEScanMessageURL</source>
        <translation>escan_message</translation>
    </message>
    <message>
        <source>ErrRPPMsg_MERLIN</source>
        <translation>Paper protection stopped the scan. Check the paper and load it again.</translation>
    </message>
    <message>
        <source>ErrTxtContinueMsg_Bracken</source>
        <translation>Remove the stuck paper, load the remaining pages and click Continue Scanning.</translation>
    </message>
    <message>
        <source>ErrTxtDeviceOccupy</source>
        <translation>The scanner is being used by another computer</translation>
    </message>
    <message>
        <source>ErrTxtSaveTrouble</source>
        <translation>Why the scanned pages could not be saved</translation>
    </message>
    <message>
        <source>ErrTxtSheetCountUnit</source>
        <translation>sheet(s)</translation>
    </message>
    <message>
        <source>ForceMergeURL</source>
        <translation>force_merge</translation>
    </message>
    <message>
        <source>IMFRContinueScanURL</source>
        <translation>multifeed_continue</translation>
    </message>
    <message>
        <source>IMFRURL</source>
        <translation>multifeed</translation>
    </message>
    <message>
        <source>MultiDeleteMessage</source>
        <translation>This page will be deleted.</translation>
    </message>
    <message>
        <source>MultiDeleteTitle</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>MultiFeedContinueScan</source>
        <translation>Continue Scanning</translation>
    </message>
    <message>
        <source>MultiFeedDeleteRepeat</source>
        <translation>Delete the pages scanned twice</translation>
    </message>
    <message>
        <source>MultiFeedHelpText</source>
        <translation>What to do after a multifeed</translation>
    </message>
    <message>
        <source>MultiFeedNoImgMsg</source>
        <translation>There are no scanned pages to show.</translation>
    </message>
    <message>
        <source>MultiFeedNotOpenWindow</source>
        <translation>Do not show this window for multifeeds</translation>
    </message>
    <message>
        <source>MultiMessage</source>
        <translation>Multifeed</translation>
    </message>
    <message>
        <source>MultiUnDeleteMessage</source>
        <translation>This page will be kept.</translation>
    </message>
    <message>
        <source>MultiUnDeleteTitle</source>
        <translation>Keep</translation>
    </message>
    <message>
        <source>PageText</source>
        <translation>Page %1</translation>
    </message>
    <message>
        <source>ScanningPreviewBlank</source>
        <translation>Blank page</translation>
    </message>
    <message>
        <source>TIMEOUTHEAD</source>
        <translation>The scanner did not answer in time (</translation>
    </message>
    <message>
        <source>TIMEOUTTAIL</source>
        <translation>).</translation>
    </message>
    <message>
        <source>UNKNOWERRHEAD</source>
        <translation>An unexpected error occurred (</translation>
    </message>
    <message>
        <source>UNKNOWERRTAIL</source>
        <translation>).</translation>
    </message>
    <message>
        <source>plover_Uturn_JAM_Content1</source>
        <translation>Open the scanner and remove the jammed paper.</translation>
    </message>
    <message>
        <source>plover_Uturn_JAM_Content2</source>
        <translation>Load the paper in the manual feed one sheet at a time; it must be 0%1⁠04 mm to 0%2⁠15 mm thick.</translation>
    </message>
    <message>
        <source>CropSelectItemViewPaperTypeBook</source>
        <translation>Books and magazines</translation>
    </message>
    <message>
        <source>CropSelectItemViewPaperTypeCut</source>
        <translation>Several documents at once</translation>
    </message>
    <message>
        <source>CurveMend_Select_Method</source>
        <translation>Flatten the curved pages of bound books and magazines.</translation>
    </message>
    <message>
        <source>CurveMend_Select_Detail</source>
        <translation>The page curve is corrected and each spread is split into its two pages.</translation>
    </message>
    <message>
        <source>MultiCrop_Select_Method</source>
        <translation>Crop each of the documents placed side by side.</translation>
    </message>
    <message>
        <source>MultiCrop_Select_Detail</source>
        <translation>Each document on the mat is saved as a page of its own.</translation>
    </message>
    <message>
        <source>DeviceModeChangedMessage</source>
        <translation>The scanner's connection mode has changed. Set up the connection again to scan from this computer.</translation>
    </message>
    <message>
        <source>DeviceModeChangedOK</source>
        <translation>Set Up</translation>
    </message>
    <message>
        <source>CreateDefaultProfileMessage</source>
        <translation>Default profiles were created for the connected scanner. You can change them in the profile settings.</translation>
    </message>
    <message>
        <source>CreateDefaultProfileMessageSync</source>
        <translation>Default profiles were created for the connected scanner and are kept in step with the scanner. You can change them in the profile settings.</translation>
    </message>
    <message>
        <source>ErrAIOCRConfirmLaterBtn</source>
        <translation>Check Later</translation>
    </message>
    <message>
        <source>ErrAIOCRConfirmLaterContext</source>
        <translation>You can check the recognised text later in Quvindra Zove.</translation>
    </message>
    <message>
        <source>ErrAIOCRNetworkErr</source>
        <translation>The pages could not be sent for AI recognition because the network is not available. Save them without AI recognition, or try again.</translation>
    </message>
    <message>
        <source>ErrAIOCRSaveBtn</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>ErrAIOCROtherAPP</source>
        <translation>AI recognition cannot be used when the scan is sent to an application.</translation>
    </message>
    <message>
        <source>ErrAIOCROtherFolder</source>
        <translation>AI recognition cannot be used when the scan is saved to a folder outside Quvindra Zove.</translation>
    </message>
    <message>
        <source>ErrAIOCRPageLimit</source>
        <translation>The pages could not be recognised with AI: this month's page limit has been reached.</translation>
    </message>
    <message>
        <source>ErrAIOCRUnsigned</source>
        <translation>The pages could not be recognised with AI: you are not signed in.</translation>
    </message>
    <message>
        <source>ScanSaveFolder_AIOCR_Invalid1</source>
        <translation>The scan cannot be saved with AI recognition to this save folder.</translation>
    </message>
    <message>
        <source>ScanSaveFolder_AIOCR_Invalid2</source>
        <translation>Choose a folder inside %1.</translation>
    </message>
    <message>
        <source>Robin_00000001</source>
        <translation>Paper is jammed in the scanner.</translation>
    </message>
    <message>
        <source>harrier_0000301c</source>
        <translation>Paper protection stopped the scan: the paper may be creased or fed at an angle.</translation>
    </message>
    <message>
        <source>IDS_TITLE</source>
        <translation>Customize the Quick Menu</translation>
    </message>
    <message>
        <source>IDS_BOX_APPLIST</source>
        <translation>Applications</translation>
    </message>
    <message>
        <source>IDS_DES_APPLIST</source>
        <translation>Choose the applications the Quick Menu offers after a scan.</translation>
    </message>
    <message>
        <source>IDS_BTN_ADDORDER</source>
        <translation>Add new applications at the top of the list</translation>
    </message>
    <message>
        <source>IDS_BTN_ADDREMOVE</source>
        <translation>Add or Remove…</translation>
    </message>
    <message>
        <source>IDS_BOX_APPSET</source>
        <translation>Application Settings</translation>
    </message>
    <message>
        <source>IDS_DES_APPSET</source>
        <translation>Choose what happens when a scan is sent to an application.</translation>
    </message>
    <message>
        <source>IDS_BTN_PRPFILE</source>
        <translation>Create a profile for each application</translation>
    </message>
    <message>
        <source>IDS_BTN_SAVEFOLDER</source>
        <translation>Show the folder the scan is saved in</translation>
    </message>
    <message>
        <source>IDS_BTN_ISDELETEFILE</source>
        <translation>Delete the scanned files once they are sent</translation>
    </message>
    <message>
        <source>IDS_BOX_RESET</source>
        <translation>Default Settings</translation>
    </message>
    <message>
        <source>IDS_DES_RESET_APP</source>
        <translation>Restore the application list and its settings to their defaults.</translation>
    </message>
    <message>
        <source>IDS_BTN_RESET_APP</source>
        <translation>Restore Defaults</translation>
    </message>
    <message>
        <source>IDS_MSG_NOCHOOSE</source>
        <translation>Choose at least one application for the Quick Menu.</translation>
    </message>
    <message>
        <source>IDS_BTN_ADD</source>
        <translation>Add…</translation>
    </message>
    <message>
        <source>IDS_BTN_EDIT</source>
        <translation>Edit…</translation>
    </message>
    <message>
        <source>IDS_BTN_DEL</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>?</source>
        <translation>?</translation>
    </message>
    <message>
        <source>AppListWindow</source>
        <translation>Custom Applications</translation>
    </message>
    <message>
        <source>AddAppWindow</source>
        <translation>Add an Application</translation>
    </message>
    <message>
        <source>AppBrowseButton</source>
        <translation>Choose…</translation>
    </message>
    <message>
        <source>AppTestButton</source>
        <translation>Test…</translation>
    </message>
    <message>
        <source>ChooseButtonTitle</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>OPEN_BUTTON</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>SheetWindowCheckBoxText</source>
        <translation>Do not show this message again</translation>
    </message>
    <message>
        <source>AppTestSheetMsg</source>
        <translation>To test whether the application opens %@ files, choose a %@ file. The %@ file is opened with the application; if the application shows the %@ file, it can receive the %@ files you scan.</translation>
    </message>
    <message>
        <source>AppSupportTestFailMsg</source>
        <translation>The sample file could not be opened with this application.</translation>
    </message>
    <message>
        <source>AppAddURL</source>
        <translation>ope_basic_zereverer_addapp</translation>
    </message>
    <message>
    </message>
    <message>
        <source>Application Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Application Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Application Location</source>
        <translation>Location</translation>
    </message>
    <message>
        <source>ApplicationDelStartSign</source>
        <translation>Remove “</translation>
    </message>
    <message>
        <source>ApplicationDelDlg1Msg1</source>
        <translation>” from the list?</translation>
    </message>
    <message>
        <source>ApplicationDelDlg1Msg2</source>
        <translation>The application itself stays on the computer.</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>YES_BUTTON</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>NO_BUTTON</source>
        <translation>No</translation>
    </message>
    <message>
        <source>CANCEL_BUTTON</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>FormatPDF</source>
        <translation>PDF</translation>
    </message>
    <message>
        <source>FormatJPEG</source>
        <translation>JPEG</translation>
    </message>
    <message>
        <source>NewApplicationName</source>
        <translation>New Application</translation>
    </message>
    <message>
        <source>SHEETWND_MESSAGE</source>
        <translation>Restore the default applications and settings? The applications you added are removed from the list.</translation>
    </message>
    <message>
        <source>AppInvalidName</source>
        <translation>Enter a name for the application.</translation>
    </message>
    <message>
        <source>AppInvalidLocation</source>
        <translation>Choose the program of the application.</translation>
    </message>
    <message>
        <source>AppInvalidSupportFormat</source>
        <translation>Choose at least one file format the application opens.</translation>
    </message>
    <message>
        <source>AppRemoveSheetMsgTitle2</source>
        <translation>The application could not be removed.</translation>
    </message>
    <message>
        <source>OpenWndMsgTitle</source>
        <translation>The window could not be opened.</translation>
    </message>
    <message>
        <source>OpenWndMsgContext</source>
        <translation>The Quick Menu settings could not be read (error %@).</translation>
    </message>
    <message>
        <source>com.apple.Photos.Label</source>
        <translation>Photos</translation>
    </message>
    <message>
        <source>com.getdropbox.dropbox.Label</source>
        <translation>Dropbox</translation>
    </message>
    <message>
        <source>com.google.GoogleDrive.Label</source>
        <translation>Google Drive</translation>
    </message>
    <message>
        <source>com.microsoft.OneDrive.Label</source>
        <translation>OneDrive</translation>
    </message>
    <message>
        <source>com.evernote.Evernote.Label</source>
        <translation>Evernote</translation>
    </message>
    <message>
        <source>iCloud Drive.Label</source>
        <translation>iCloud Drive</translation>
    </message>
    <message>
        <source>jp.co.quelt.QuvindraDazu.Label</source>
        <translation>Quvindra Zove</translation>
    </message>
    <message>
        <source>jp.co.quelt.QM.Save2Document.Label</source>
        <translation>Documents Folder</translation>
    </message>
    <message>
        <source>jp.co.quelt.QuvindraDazu.document.Label</source>
        <translation>Quvindra Zove: Documents</translation>
    </message>
    <message>
        <source>jp.co.quelt.QuvindraDazu.card.Label</source>
        <translation>Quvindra Zove: Business Cards</translation>
    </message>
    <message>
        <source>jp.co.quelt.QuvindraDazu.receipt.Label</source>
        <translation>Quvindra Zove: Receipts</translation>
    </message>
    <message>
        <source>jp.co.quelt.QuvindraDazu.photo.Label</source>
        <translation>Quvindra Zove: Photos</translation>
    </message>
    <message>
        <source>IDS_BUTTON_ADD_MERGED_PAGE</source>
        <translation>Add Merged Page</translation>
    </message>
    <message>
        <source>IDS_BUTTON_SAVE</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>IDS_BUTTON_UNDO_MERGE</source>
        <translation>Undo Merge</translation>
    </message>
    <message>
        <source>IDS_INDICATOR_MERGE</source>
        <translation>Preparing the merge preview…</translation>
    </message>
    <message>
        <source>IDS_INDICATOR_SAVE</source>
        <translation>Saving…</translation>
    </message>
    <message>
        <source>IDS_ITEM_NAME_TITLE</source>
        <translation>The merged pages are saved as:</translation>
    </message>
    <message>
        <source>IDS_MAIN_WINDOW_TITLE</source>
        <translation>Quvindra Viewer</translation>
    </message>
    <message>
        <source>IDS_MENU_FILE</source>
        <translation>File</translation>
    </message>
    <message>
        <source>IDS_MENU_HELP</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>IDS_MENU_OPEN_FOLDER</source>
        <translation>Open Folder…</translation>
    </message>
    <message>
        <source>IDS_MENU_SAVE_AS</source>
        <translation>Save As…</translation>
    </message>
    <message>
        <source>IDS_MENU_SHOW_JPEG</source>
        <translation>Show JPEG Files</translation>
    </message>
    <message>
        <source>IDS_MENU_SHOW_PDF</source>
        <translation>Show PDF Files</translation>
    </message>
    <message>
        <source>IDS_MENU_VIEW</source>
        <translation>View</translation>
    </message>
    <message>
        <source>IDS_MENU_VIEWER_HELP</source>
        <translation>Quvindra Viewer Help</translation>
    </message>
    <message>
        <source>IDS_MERGEPDF_LABEL</source>
        <translation>Merge</translation>
    </message>
    <message>
        <source>IDS_MERGEPDF_LABEL_LEAVE</source>
        <translation>End Merge</translation>
    </message>
    <message>
        <source>IDS_MERGEPDF_TOOLTIP</source>
        <translation>Merge two pages into one page.</translation>
    </message>
    <message>
        <source>IDS_MSG_ACCEPT_HOMEMAIN_CONTENTS</source>
        <translation>New contents were sent from the home application. Show them in place of the files listed now?</translation>
    </message>
    <message>
        <source>IDS_MSG_ACCEPT_ORGANIZERFILES</source>
        <translation>New files were sent from the organizer. Show them in place of the files listed now?</translation>
    </message>
    <message>
        <source>IDS_MSG_ACCEPT_OPENEDFILES</source>
        <translation>New documents were opened. Show them in place of the files listed now?</translation>
    </message>
    <message>
        <source>IDS_MSG_ConfirmReplaceExistsItem</source>
        <translation>A file named “%@” already exists. Do you want to replace it?</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_0003</source>
        <translation>An unexpected error occurred. Please try again.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_0010</source>
        <translation>These two pages cannot be merged. Choose two pages of the same kind and size that were scanned with the suite.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_0014</source>
        <translation>The file could not be saved. Make sure the folder can be written to and that the disk has enough free space.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_0015</source>
        <translation>Enter a name for the file.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_0016</source>
        <translation>Select two single-page files, or two pages of one document, to merge them.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_0018</source>
        <translation>A name cannot begin with a full stop or contain “/” or “:”.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_0019</source>
        <translation>A file of that name already exists and was not replaced.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_0020</source>
        <translation>The name is too long. Enter a shorter name.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_0021</source>
        <translation>The file was changed, moved or deleted after it was listed. The list shows it as it is now.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_0022</source>
        <translation>The file could not be saved.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_0024</source>
        <translation>The folder no longer exists or cannot be read.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_NotAllowedLaunch</source>
        <translation>Quvindra Viewer can only be started from the home application.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_TITLE_0010</source>
        <translation>The pages cannot be merged.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_TITLE_0015</source>
        <translation>No name was entered.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_TITLE_0016</source>
        <translation>The selection cannot be merged.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_TITLE_0018</source>
        <translation>The name cannot be used.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_TITLE_0019</source>
        <translation>The file already exists.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_TITLE_0020</source>
        <translation>The name is too long.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_TITLE_0021</source>
        <translation>The file was changed.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_TITLE_0022</source>
        <translation>The file could not be saved.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_TITLE_0024</source>
        <translation>The folder cannot be found.</translation>
    </message>
    <message>
        <source>IDS_MSG_HAVE_NEWPAGE_ACCEPT_HOMEMAIN_CONTENTS</source>
        <translation>New contents were sent from the home application. Show them in place of the files listed now? Merged pages that have not been saved are lost.</translation>
    </message>
    <message>
        <source>IDS_MSG_HAVE_NEWPAGE_ACCEPT_ORGANIZERFILES</source>
        <translation>New files were sent from the organizer. Show them in place of the files listed now? Merged pages that have not been saved are lost.</translation>
    </message>
    <message>
        <source>IDS_MSG_HAVE_NEWPAGE_ACCEPT_OPENEDFILES</source>
        <translation>New documents were opened. Show them in place of the files listed now? Merged pages that have not been saved are lost.</translation>
    </message>
    <message>
        <source>IDS_MSG_SAVEPANEL_PDFVERSION</source>
        <translation>This PDF file uses a version newer than 1.7; some applications may not open it.</translation>
    </message>
    <message>
        <source>IDS_PREVIEW_PAGE_SIZE</source>
        <translation>The page measures %1 × %2 mm.</translation>
    </message>
    <message>
        <source>IDS_SAVEPANEL_NAME_TITLE</source>
        <translation>Save as:</translation>
    </message>
    <message>
        <source>IDS_SEGMENT_LONGSIDE</source>
        <translation>Long Side</translation>
    </message>
    <message>
        <source>IDS_SEGMENT_SHORTSIDE</source>
        <translation>Short Side</translation>
    </message>
    <message>
        <source>IDS_TITLE_NO_FILE_NAME</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>IDS_TOOLTIP_NEXT_PAGE</source>
        <translation>Show the next page.</translation>
    </message>
    <message>
        <source>IDS_TOOLTIP_PREVIOUS_PAGE</source>
        <translation>Show the previous page.</translation>
    </message>
    <message>
        <source>IDS_TOOLTIP_ROTATE_IMAGE</source>
        <translation>Turn this page.</translation>
    </message>
    <message>
        <source>IDS_TOOLTIP_SEGMENT_JPG</source>
        <translation>Show the JPEG files.</translation>
    </message>
    <message>
        <source>IDS_TOOLTIP_SEGMENT_LEFTRIGHT_MERGE_1</source>
        <translation>Put the pages side by side, first page on the left.</translation>
    </message>
    <message>
        <source>IDS_TOOLTIP_SEGMENT_LEFTRIGHT_MERGE_2</source>
        <translation>Put the pages side by side, first page on the right.</translation>
    </message>
    <message>
        <source>IDS_TOOLTIP_SEGMENT_LONGSIDE_MERGE</source>
        <translation>Join the pages along their long sides.</translation>
    </message>
    <message>
        <source>IDS_TOOLTIP_SEGMENT_PDF</source>
        <translation>Show the PDF files.</translation>
    </message>
    <message>
        <source>IDS_TOOLTIP_SEGMENT_SHORTSIDE_MERGE</source>
        <translation>Join the pages along their short sides.</translation>
    </message>
    <message>
        <source>IDS_TOOLTIP_SEGMENT_UPDOWN_MERGE_1</source>
        <translation>Put one page above the other, first page on top.</translation>
    </message>
    <message>
        <source>IDS_TOOLTIP_SEGMENT_UPDOWN_MERGE_2</source>
        <translation>Put one page above the other, first page below.</translation>
    </message>
    <message>
        <source>IDS_TOOLTIP_ZOOM_IN</source>
        <translation>Zoom in.</translation>
    </message>
    <message>
        <source>IDS_TOOLTIP_ZOOM_OUT</source>
        <translation>Zoom out.</translation>
    </message>
    <message>
        <source>QUVINDRA_VIEWER_HELP</source>
        <translation>viewer.html</translation>
    </message>
    <message>
        <source>QUVINDRA_VIEWER_SAVE_HELP</source>
        <translation>viewer_save.html</translation>
    </message>
    <message>
        <source>QUVINDRA_VIEWER_SAVE_ConfirmReplaceIfExists_HELP</source>
        <translation>viewer_save_replace.html</translation>
    </message>
    <message>
        <source>QUVINDRA_VIEWER_SAVE_ConfirmReplaceIfExistsNewPath_HELP</source>
        <translation>viewer_save_newpath.html</translation>
    </message>
    <message>
        <source>IDS_APP_NAME</source>
        <translation>JPEG Collection Editor</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_NOT_ALLOWED_LAUNCH</source>
        <translation>The JPEG Collection Editor can only be started from the home application. Choose Edit JPEG Collection there.</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_SAVE_OR_NOT</source>
        <translation>Do you want to save the changes to the pages?</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_DISKFULL</source>
        <translation>The pages could not be saved because there is not enough free disk space. Free some space and try again.</translation>
    </message>
    <message>
        <source>IDS_MSG_UNKNOWN_ERROR</source>
        <translation>The pages could not be saved because of an unexpected error. The document was left as it was.</translation>
    </message>
    <message>
        <source>IDS_ERROR_CONTENTFILE_NOTFOUND</source>
        <translation>A page file of this document was moved, deleted or changed by another program. The editor will close without saving.</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_FAIL_REMOVEPAGE</source>
        <translation>The page could not be deleted.</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_FAIL_CREATEPAGE</source>
        <translation>A file could not be added as a page. The pages added with it are removed again.</translation>
    </message>
    <message>
        <source>IDS_TITLE_SAVE_BUTTON</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>IDS_LABEL_TOOLBAR_ITEM_DELETE</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>IDS_LABEL_TOOLBAR_ITEM_ZOOM</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>IDS_LABEL_TOOLBAR_ITEM_PAGE</source>
        <translation>Page</translation>
    </message>
    <message>
        <source>IDS_TOOLTIP_SEGMENT_PREPAGE</source>
        <translation>Show the previous page</translation>
    </message>
    <message>
        <source>IDS_TOOLTIP_SEGMENT_NEXTPAGE</source>
        <translation>Show the next page</translation>
    </message>
    <message>
        <source>IDS_TOOLTIP_SEGMENT_ZOOMIN</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>IDS_TOOLTIP_SEGMENT_ZOOMOUT</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>IDS_TOOLTIP_BUTTON_DELETE</source>
        <translation>Delete the selected page</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_BUTTON_CANCEL_TITLE</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_BUTTON_OK_TITLE</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_BUTTON_RETRY_TITLE</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_BUTTON_YES_TITLE</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_BUTTON_NO_TITLE</source>
        <translation>No</translation>
    </message>
    <message>
        <source>IDS_MENU_INSERT</source>
        <translation>Insert Pages…</translation>
    </message>
    <message>
        <source>IDS_MENU_SAVE</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>IDS_MENU_QUIT</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>IDS_MENU_EDIT</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>IDS_MENU_UNDO</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>IDS_MENU_REDO</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>IDS_MENU_COPY</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>IDS_MENU_PASTE</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>IDS_MENU_DELETE</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>IDS_MENU_HELP_ITEM</source>
        <translation>JPEG Collection Editor Help</translation>
    </message>
    <message>
        <source>HandOff/IDS_TITLE</source>
        <translation>Drag to %1</translation>
    </message>
    <message>
        <source>HandOff/OneNote</source>
        <translation>OneNote</translation>
    </message>
    <message>
        <source>HandOff/Microsoft Teams</source>
        <translation>Microsoft Teams</translation>
    </message>
    <message>
        <source>HandOff/SharePoint Online</source>
        <translation>SharePoint Online</translation>
    </message>
    <message>
        <source>HandOff/Notion</source>
        <translation>Notion</translation>
    </message>
    <message>
        <source>HandOffAPPIDS_NAME</source>
        <translation>Drag to an Application</translation>
    </message>
    <message>
        <source>HandOff/BUTTON_SAVE</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>HandOff/EXIT_BUTTON</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>HandOff/EDIT_WINDOW_TITLE</source>
        <translation>Edit the Scanned Documents</translation>
    </message>
    <message>
        <source>HandOff/STF_BOX_TITLE</source>
        <translation>Scanned Documents</translation>
    </message>
    <message>
        <source>HandOff/STF_BOX_PREVIEW_TITLE</source>
        <translation>Page Preview</translation>
    </message>
    <message>
        <source>HandOff/SCALE_SLIDER_TOOLTIP</source>
        <translation>Drag to zoom the page in or out.</translation>
    </message>
    <message>
        <source>HandOff/STF_FILE_NO_TITLE</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>HandOff/STF_FILE_TITLE_TITLE</source>
        <translation>File Name</translation>
    </message>
    <message>
        <source>HandOff/OPEN_IN_FOLDER_CHECK</source>
        <translation>Show the files in their folder after saving</translation>
    </message>
    <message>
        <source>HandOff/STF_MSG_DELETE_FILES</source>
        <translation>Do you want to discard the changes you made to the documents?</translation>
    </message>
    <message>
        <source>HandOff/DELETE_FILES_FAILED</source>
        <translation>These scanned files could not be deleted: %1</translation>
    </message>
    <message>
        <source>IDS_FILE_NUM</source>
        <translation>and %1 more</translation>
    </message>
    <message>
        <source>QVMC_ALERT_OK_BUTTON</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>QM_REOPEN_FAIL</source>
        <translation>The scanned files could not be prepared for the hand-off. Scan them again.</translation>
    </message>
    <message>
        <source>STO_WINDOW_TITLE</source>
        <translation>Conversion Settings</translation>
    </message>
    <message>
        <source>STO_SPECIFY_SETTING</source>
        <translation>These settings are used when you scan with this profile.</translation>
    </message>
    <message>
        <source>STO_FILE_SETTING</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>STO_RENAME_BEFORE_SAVE</source>
        <translation>Ask for the document name before converting</translation>
    </message>
    <message>
        <source>STO_DOCUMENT_OPEN</source>
        <translation>Open the document after converting</translation>
    </message>
    <message>
        <source>STO_SCANFILE_DELETE</source>
        <translation>Delete the scanned PDF files after converting</translation>
    </message>
    <message>
        <source>STO_AVAILIBEL_ONLY_FOR_SAVE</source>
        <translation>Only when the scanned files are not saved in the home application.</translation>
    </message>
    <message>
        <source>STO_DOC_LANGUAGE</source>
        <translation>Document language:</translation>
    </message>
    <message>
        <source>STO_CONVERSION_LANGUAGE</source>
        <translation>Conversion language:</translation>
    </message>
    <message>
        <source>STO_TEXT_SETTING</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>STO_KEEP_LINES</source>
        <translation>Keep the line breaks of the page</translation>
    </message>
    <message>
        <source>STO_KEEP_TEXT_COLOR</source>
        <translation>Keep the text colour</translation>
    </message>
    <message>
        <source>STO_HIGHLIGHT_ERRORS</source>
        <translation>Highlight uncertain characters</translation>
    </message>
    <message>
        <source>STO_KEEP_IMAGES</source>
        <translation>Keep the pictures</translation>
    </message>
    <message>
        <source>STO_IMAGE_QUAILITY</source>
        <translation>Picture quality:</translation>
    </message>
    <message>
        <source>STO_IMAGE_QUALITY</source>
        <translation>Picture quality:</translation>
    </message>
    <message>
        <source>STO_QUALITY_HIGH</source>
        <translation>High</translation>
    </message>
    <message>
        <source>STO_QUALITY_MIDDLE</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>STO_QUALITY_LOW</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>STO_TABLE_SETTING</source>
        <translation>Tables</translation>
    </message>
    <message>
        <source>STO_TABLE_ONLY</source>
        <translation>Convert only the tables</translation>
    </message>
    <message>
        <source>STO_TABLE_ONLY_DESC</source>
        <translation>The text outside tables is left out of the workbook.</translation>
    </message>
    <message>
        <source>STO_OCR_baseAndLanguagePackageError</source>
        <translation>The OCR base package and the package of the selected language need an update. English is selected until then.</translation>
    </message>
    <message>
        <source>STO_OCR_basePackageError</source>
        <translation>The OCR base package needs an update.</translation>
    </message>
    <message>
        <source>STO_OCR_languagePackageError</source>
        <translation>The OCR package of the selected language is not installed. English is selected instead.</translation>
    </message>
    <message>
        <source>STO_BUTTON_UPDATE</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>STO_BUTTON_UPDATELATER</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>STO_PROGRESS_WINDOW_TITLE</source>
        <translation>Converting the Scanned Files</translation>
    </message>
    <message>
        <source>STO_SAVE_PANEL_TITLE</source>
        <translation>Save the Documents As</translation>
    </message>
    <message>
        <source>STO_APP_WINDOW_TITLE</source>
        <translation>Office Document Conversion</translation>
    </message>
    <message>
        <source>STO_BUTTON_OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>STO_BUTTON_CANCEL</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>STO_BUTTON_YES</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>STO_BUTTON_NO</source>
        <translation>No</translation>
    </message>
    <message>
        <source>STO_BUTTON_SKIP</source>
        <translation>Skip</translation>
    </message>
    <message>
        <source>STO_FILE_CONVERT</source>
        <translation>Converting file %1 of %2.</translation>
    </message>
    <message>
        <source>STO_PAGE_RECOGNIZE</source>
        <translation>Recognising page %1 of %2.</translation>
    </message>
    <message>
        <source>STO_MSG_SURE_CANCEL_CONVERSION</source>
        <translation>Do you want to stop the conversion? The files not converted yet stay as they were scanned.</translation>
    </message>
    <message>
        <source>STO_MSG_AI_FILE_CHANGE</source>
        <translation>Do you want to stop converting the scanned files? The files not converted yet stay as they were scanned.</translation>
    </message>
    <message>
        <source>STO_MSG_CONVERT_CANCEL</source>
        <translation>Do you want to stop the conversion?</translation>
    </message>
    <message>
        <source>STO_MSG_AI_CONNECT</source>
        <translation>Do you want to stop converting the scanned files?</translation>
    </message>
    <message>
        <source>STO_MSG_TEMP_SAVE_PDF_BEFORE</source>
        <translation>Keep the scanned PDF files</translation>
    </message>
    <message>
        <source>STO_MSG_SAVE_DAZU_APP_CONVENT</source>
        <translation>Kept PDF files can be converted again later from the home application.</translation>
    </message>
    <message>
        <source>STO_MSG_SAVE_FIRST</source>
        <translation>They are kept in </translation>
    </message>
    <message>
        <source>STO_MSG_ENGLISHPAKAGENOTEXIST</source>
        <translation>The OCR language package for English is not installed. Install it, then scan again.</translation>
    </message>
    <message>
        <source>STO_MSG_BASEPACKAGEERROR</source>
        <translation>The OCR base package is damaged or out of date. Update it, then scan again.</translation>
    </message>
    <message>
        <source>STO_MSG_LANGUAGEPACKAGEERROR</source>
        <translation>The OCR language package of the document language is not installed. Choose another language in the settings or install the package.</translation>
    </message>
    <message>
        <source>STO_PROCESS_COMPLETE</source>
        <translation>The conversion is complete. %1 files could not be converted.</translation>
    </message>
    <message>
        <source>STO_ERROR_DETAIL</source>
        <translation>These files could not be converted:</translation>
    </message>
    <message>
        <source>STO_ERROR_FILEPATH_MAX_LENGTH</source>
        <translation>The name of the document is too long.</translation>
    </message>
    <message>
        <source>STO_ERROR_CONVERT_FAILED</source>
        <translation>The file could not be converted.</translation>
    </message>
    <message>
        <source>STO_ERROR_HASPASSWORD</source>
        <translation>The file is protected by a password and was skipped.</translation>
    </message>
    <message>
        <source>STO_ERROR_NOT_QUVINDRA</source>
        <translation>The file was not made by a scan of this suite and was not converted.</translation>
    </message>
    <message>
        <source>STO_ERROR_DISK_NOT_ENOUGH</source>
        <translation>There is not enough disk space to write the document.</translation>
    </message>
    <message>
        <source>STO_ERROR_SYSTEM_MEMORY_NOT_ENOUGH</source>
        <translation>There is not enough memory to convert the file.</translation>
    </message>
    <message>
        <source>STO_MSG_PANEL_CANCEL_CONFIRM</source>
        <translation>Do you want to stop without converting the scanned files?</translation>
    </message>
    <message>
        <source>STO_MSG_SAME_FILE</source>
        <translation>Documents with these names exist already and will be replaced:%1</translation>
    </message>
    <message>
        <source>STO_BUTTON_HELP</source>
        <translation>Open the help page of these settings</translation>
    </message>
    <message>
        <source>STO_PASSWORD_TITLE</source>
        <translation>Password Required</translation>
    </message>
    <message>
        <source>STO_PASSWORD_DESC</source>
        <translation>The file %1 is protected by a password. Enter its password to convert it, or skip the file.</translation>
    </message>
    <message>
        <source>STO_PASSWORD_INPUT</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>STO_PASSWORD_INVALID</source>
        <translation>The password is not correct. Please try again.</translation>
    </message>
    <message>
        <source>STO_MSG_CANNOT_PASSWORD_PROTECTED</source>
        <translation>The file %1 is protected by a password. Skip it, or cancel the conversion.</translation>
    </message>
    <message>
        <source>STO_MSG_NO_APPLICATION</source>
        <translation>No application is set to open the documents. They were saved in %1.</translation>
    </message>
    <message>
        <source>SAVE_BUTTON</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>STF_FILE_VENDOR_TITLE</source>
        <translation>Vendor:</translation>
    </message>
    <message>
        <source>STF_FILE_TAXTYPE_TITLE</source>
        <translation>Tax type:</translation>
    </message>
    <message>
        <source>STF_FILE_TAXCATEGORY_TITLE</source>
        <translation>Tax category:</translation>
    </message>
    <message>
        <source>STF_FILE_CATEGORY_TITLE</source>
        <translation>Category:</translation>
    </message>
    <message>
        <source>STF_FILE_SUBCATEGORY_TITLE</source>
        <translation>Subcategory:</translation>
    </message>
    <message>
        <source>STF_FILE_TERMS_TITLE</source>
        <translation>Terms (days):</translation>
    </message>
    <message>
        <source>STF_FILE_DUEDATE_TITLE</source>
        <translation>Due date:</translation>
    </message>
    <message>
        <source>STF_FILE_CURRENCY_TITLE</source>
        <translation>Currency:</translation>
    </message>
    <message>
        <source>STF_FILE_DESCRIPTION_TITLE</source>
        <translation>Description:</translation>
    </message>
    <message>
        <source>STF_FILE_AMOUNT_TITLE</source>
        <translation>Amount:</translation>
    </message>
    <message>
        <source>STF_FILE_TAX_TITLE</source>
        <translation>Tax:</translation>
    </message>
    <message>
        <source>STF_FILE_PAYMENTMETHOD_TITLE</source>
        <translation>Payment method:</translation>
    </message>
    <message>
        <source>STF_FILE_PAYMENTACCOUNT_TITLE</source>
        <translation>Payment account:</translation>
    </message>
    <message>
        <source>STF_FILE_CARDTYPE_TITLE</source>
        <translation>Card type:</translation>
    </message>
    <message>
        <source>STF_FILE_CARDNUMBER_TITLE</source>
        <translation>Card number (last 4 digits):</translation>
    </message>
    <message>
        <source>STF_FILE_COMMENT_TITLE</source>
        <translation>Comment:</translation>
    </message>
    <message>
        <source>STF_MSG_ESCANMODE</source>
        <translation>These pages were scanned in receipt mode. Do you want to change them anyway?</translation>
    </message>
    <message>
        <source>STF_MSG_NOT_ACCESS</source>
        <translation>The scanned file cannot be read or changed.</translation>
    </message>
    <message>
        <source>STO_INVOICE_DATE_TITLE</source>
        <translation>Invoice date:</translation>
    </message>
    <message>
        <source>STO_INVOICE_NO_TITLE</source>
        <translation>Invoice number:</translation>
    </message>
    <message>
        <source>STO_MSG_CONTENT_DATA_RECORDS</source>
        <translation>Document %1 of %2</translation>
    </message>
    <message>
        <source>STO_MSG_DO_NOT_SHOW_WINDOW</source>
        <translation>Do not show the review window</translation>
    </message>
    <message>
        <source>STO_MSG_SHOW_WITH_QUVINDRA_DAZU</source>
        <translation>Show the saved documents in the home application</translation>
    </message>
    <message>
        <source>STO_OPEN_ERR</source>
        <translation>This program opens by itself after a scan to the document store. It cannot be started on its own.</translation>
    </message>
    <message>
        <source>STO_RECEIPT_DATE_TITLE</source>
        <translation>Receipt date:</translation>
    </message>
    <message>
        <source>STO_RECEIPT_REFNO_TITLE</source>
        <translation>Reference number:</translation>
    </message>
    <message>
        <source>STO_TXT_TYPE_INVOICES</source>
        <translation>Invoice</translation>
    </message>
    <message>
        <source>STO_TXT_TYPE_RECEIPTS</source>
        <translation>Receipt</translation>
    </message>
    <message>
        <source>TXT_BTN_NOT_SHOW_DIALOG_AGAIN</source>
        <translation>Do not show this window again</translation>
    </message>
    <message>
        <source>TXT_SELECT_CONTENT_TITLE</source>
        <translation>Scanned documents</translation>
    </message>
    <message>
        <source>STF_PAGE_TITLE</source>
        <translation>Pages</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Tool_Rotate_Left</source>
        <translation>Rotate Left</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Tool_Rotate_Right</source>
        <translation>Rotate Right</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Tool_DeletePage</source>
        <translation>Delete Page</translation>
    </message>
    <message>
        <source>STO_DIALOG_TITLE</source>
        <translation>Review Scanned Documents</translation>
    </message>
    <message>
        <source>IDS_MainMenu_Edit_Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>STO_APP_LAUNCH_FAILED</source>
        <translation>This program starts after a scan. Scan with a profile that sends the files to it.</translation>
    </message>
    <message>
        <source>IDS_NOAPPDES</source>
        <translation>Drag the files below into any application.</translation>
    </message>
    <message>
        <source>IDS_DES</source>
        <translation>%1 opens beside this window. Drag the files below into it.</translation>
    </message>
    <message>
        <source>IDS_DRAG_SAVEPATH</source>
        <translation>Folder:</translation>
    </message>
    <message>
        <source>QVMC_ALERT_TEAMS_FAILED</source>
        <translation>%1 could not be opened. Install %2, or open it yourself, then drag the files into it.</translation>
    </message>
    <message>
        <source>IDS_BTN_DELETEDATA</source>
        <translation>Delete the scanned files when finished</translation>
    </message>
    <message>
        <source>IDS_BTN_FOLDERPATH</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>IDS_HEAD_TITLE</source>
        <translation>Drag the files into the application</translation>
    </message>
    <message>
        <source>IDS_BTN_ZIP</source>
        <translation>Hand the files over as one zip archive</translation>
    </message>
    <message>
        <source>IDS_BTN_CANCEl</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>QVMC_ALERT_FILE_NOTEXIST</source>
        <translation>The scanned files no longer exist.</translation>
    </message>
    <message>
        <source>QVMC_ALERT_COMPRESSION_FAILED</source>
        <translation>The zip archive could not be made.</translation>
    </message>
    <message>
        <source>IDS_BTN_CLOSEMSG</source>
        <translation>Do you want to delete the scanned files before you close the window?</translation>
    </message>
    <message>
        <source>HandOffIDS_SETTING_TITLE</source>
        <translation>%1 Settings</translation>
    </message>
    <message>
        <source>HandOffIDS_SETTING_URL</source>
        <translation>Address of the SharePoint site that opens for the hand-off:</translation>
    </message>
    <message>
        <source>HandOffIDS_SETTING_FIRSTUSE</source>
        <translation>Before the first hand-off, enter the address of your SharePoint site.</translation>
    </message>
    <message>
        <source>IDS_BTN_BACK</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>IDS_QM_NEW</source>
        <translation>New</translation>
    </message>
    <message>
        <source>IDS_FAVOTITE_TOOLTIP</source>
        <translation>This application is a favourite. Click to take it out of the favourites.</translation>
    </message>
    <message>
        <source>IDS_NOTFAVOTITE_TOOLTIP</source>
        <translation>Click to add this application to the favourites.</translation>
    </message>
    <message>
        <source>STF_LOCAL_FOLDER_TAB</source>
        <translation>Local Folder</translation>
    </message>
    <message>
        <source>STF_NETWORK_FOLDER_TAB</source>
        <translation>File Server</translation>
    </message>
    <message>
        <source>STF_DOTMAC_TAB</source>
        <translation>Online Disk</translation>
    </message>
    <message>
        <source>STF_CONNECT_SERVER_BUTTON</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>STF_CONNECT_SERVER_TOOLTIP</source>
        <translation>Connect to the file server at this address.</translation>
    </message>
    <message>
        <source>STF_SERVER_ADDRESS_TITLE</source>
        <translation>Server address:</translation>
    </message>
    <message>
        <source>STF_NETWORK_FOLDER_TITLE</source>
        <translation>Save in:</translation>
    </message>
    <message>
        <source>STF_DOTMAC_FOLDER_TITLE</source>
        <translation>Save in:</translation>
    </message>
    <message>
        <source>STF_DOTMAC_USER_TITLE</source>
        <translation>Account name:</translation>
    </message>
    <message>
        <source>STF_DOTMAC_PASSWORD_TITLE</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>STF_LOGIN_BUTTON</source>
        <translation>Sign In</translation>
    </message>
    <message>
        <source>STF_LOGIN_TOOLTIP</source>
        <translation>Sign in to the online disk with this account.</translation>
    </message>
    <message>
        <source>STF_SAVE_IN_KEYCHAIN_CHECK</source>
        <translation>Keep the account name and password in the keyring</translation>
    </message>
    <message>
        <source>STF_CHOOSE_BUTTON</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>SELECT_NETWORK_FOLDER</source>
        <translation>Choose a folder on a file server for this tab.</translation>
    </message>
    <message>
        <source>SELECT_LOCAL_FOLDER</source>
        <translation>Choose a folder on this computer for this tab.</translation>
    </message>
    <message>
        <source>DIALOG_MSG_ERRORADDRESS_TITLE</source>
        <translation>The server address is not valid. Type an address such as smb://server/share.</translation>
    </message>
    <message>
        <source>CONNECT_SERVER_MSG</source>
        <translation>The file server could not be connected: %1</translation>
    </message>
    <message>
        <source>STF_MSG_NO_NETWORK_MOUNTS</source>
        <translation>File servers cannot be connected because the desktop's network file system support is not installed.</translation>
    </message>
    <message>
        <source>STF_SERVER_ACCOUNT_TITLE</source>
        <translation>Connect to Server</translation>
    </message>
    <message>
        <source>STF_MSG_ONLINE_DISK_NOT_AVAILABLE</source>
        <translation>The online disk is not available.</translation>
    </message>
    <message>
        <source>LOGIN_DOTMAC_SUCCESSFULLY</source>
        <translation>You are signed in to the online disk.</translation>
    </message>
    <message>
        <source>SERVER_IS_NOT_RESPONDING</source>
        <translation>The server is not responding. Try again later.</translation>
    </message>
    <message>
        <source>STF_ERROR_FAIL_TO_LOGIN_MAC</source>
        <translation>Signing in to the online disk failed (error %1).</translation>
    </message>
    <message>
        <source>STF_MSG_NO_DOCUMENTS</source>
        <translation>The scan handed over no documents to save. The scanned files were kept.</translation>
    </message>
    <message>
        <source>00000002</source>
        <translation>There is no paper in the feeder.</translation>
    </message>
    <message>
        <source>00000004</source>
        <translation>Two or more sheets were fed together.</translation>
    </message>
    <message>
        <source>00000007</source>
        <translation>The scanner reported an internal error.</translation>
    </message>
    <message>
        <source>00000008</source>
        <translation>The scanner's cover is open.</translation>
    </message>
    <message>
        <source>00000009</source>
        <translation>The computer ran out of memory during the scan.</translation>
    </message>
    <message>
        <source>00000010</source>
        <translation>The scanner's lamp or sensor gave an image too dark or too bright to use.</translation>
    </message>
    <message>
        <source>00000011</source>
        <translation>The scanner reported an error with its feed.</translation>
    </message>
    <message>
        <source>00000012</source>
        <translation>The scanned image could not be received from the scanner.</translation>
    </message>
    <message>
        <source>00000013</source>
        <translation>The scanner reported a condition it could not name.</translation>
    </message>
    <message>
        <source>00000015</source>
        <translation>The scanner's cover was opened during the scan.</translation>
    </message>
    <message>
        <source>00000019</source>
        <translation>The connection to %1 was lost.</translation>
    </message>
    <message>
        <source>00000020</source>
        <translation>The scanner did not answer in time.</translation>
    </message>
    <message>
        <source>00000023</source>
        <translation>The scanner could not be reached.</translation>
    </message>
    <message>
        <source>00000024</source>
        <translation>The pages could not be cut out of the scanned images.</translation>
    </message>
    <message>
        <source>00000026</source>
        <translation>There is not enough disk space to go on.</translation>
    </message>
    <message>
        <source>00000028</source>
        <translation>The document would have more than 1000 pages.</translation>
    </message>
    <message>
        <source>00000029</source>
        <translation>The scan settings do not suit this scanner.</translation>
    </message>
    <message>
        <source>00000030</source>
        <translation>The document would be larger than 1 GB.</translation>
    </message>
    <message>
        <source>00000031</source>
        <translation>The scanner has not been calibrated yet.</translation>
    </message>
    <message>
        <source>00000032</source>
        <translation>The scanner stopped because of a paper feed problem.</translation>
    </message>
    <message>
        <source>00000033</source>
        <translation>The scanner's sensor is dirty.</translation>
    </message>
    <message>
        <source>00000037</source>
        <translation>%1 is in use by another device.</translation>
    </message>
    <message>
        <source>00000038</source>
        <translation>%1 is in use by a mobile device.</translation>
    </message>
    <message>
        <source>00000039</source>
        <translation>The scanner is in use by the cloud service.</translation>
    </message>
    <message>
        <source>00000040</source>
        <translation>Something may be caught in a moving part of the scanner.</translation>
    </message>
    <message>
        <source>00000041</source>
        <translation>The cut-out pages could not be put together.</translation>
    </message>
    <message>
        <source>00000042</source>
        <translation>The button of another scanner was pressed.</translation>
    </message>
    <message>
        <source>00000043</source>
        <translation>Glossy paper reflects too much light to be scanned.</translation>
    </message>
    <message>
        <source>00000044</source>
        <translation>Something lay on the scan area while the scan was running.</translation>
    </message>
    <message>
        <source>00000045</source>
        <translation>The scanner reported an error with its paper path.</translation>
    </message>
    <message>
        <source>00000056</source>
        <translation>The two halves of a carrier sheet do not match.</translation>
    </message>
    <message>
        <source>00000057</source>
        <translation>A carrier sheet was fed without its other half.</translation>
    </message>
    <message>
        <source>00000058</source>
        <translation>The scanner's result could not be handed to the application.</translation>
    </message>
    <message>
        <source>00000061</source>
        <translation>No file was made from the scanned pages.</translation>
    </message>
    <message>
        <source>00000062</source>
        <translation>The page is longer than %1 can scan.</translation>
    </message>
    <message>
        <source>00000064</source>
        <translation>The custom page size is outside the range this scanner can scan.</translation>
    </message>
    <message>
        <source>00000065</source>
        <translation>Multi-feed detection cannot be used with a custom page size.</translation>
    </message>
    <message>
        <source>00000066</source>
        <translation>Long pages cannot be scanned at 600 dpi.</translation>
    </message>
    <message>
        <source>00000070</source>
        <translation>The scanner reported an error.</translation>
    </message>
    <message>
        <source>00000071</source>
        <translation>An unexpected error occurred during the scan.</translation>
    </message>
    <message>
        <source>00000080</source>
        <translation>The scanner went to sleep or was turned off.</translation>
    </message>
    <message>
        <source>00000102</source>
        <translation>Load the document into the feeder, then scan again.</translation>
    </message>
    <message>
        <source>00000104</source>
        <translation>Load the sheets again, then press Continue Scanning, or finish the scan.</translation>
    </message>
    <message>
        <source>00000107</source>
        <translation>Turn the scanner off and on again, then scan again.</translation>
    </message>
    <message>
        <source>00000108</source>
        <translation>Close the scanner's cover, then scan again.</translation>
    </message>
    <message>
        <source>00000109</source>
        <translation>Quit other applications to free memory, then scan again.</translation>
    </message>
    <message>
        <source>00000110</source>
        <translation>Clean the scanner's glass, then scan again. If this happens again, contact support.</translation>
    </message>
    <message>
        <source>00000111</source>
        <translation>Check the paper path, then scan again.</translation>
    </message>
    <message>
        <source>00000112</source>
        <translation>Check the scanner's cable or connection, then scan again.</translation>
    </message>
    <message>
        <source>00000113</source>
        <translation>Turn the scanner off and on again, then scan again.</translation>
    </message>
    <message>
        <source>00000115</source>
        <translation>Close the scanner's cover, then press Continue Scanning or finish the scan.</translation>
    </message>
    <message>
        <source>00000119</source>
        <translation>Connect the scanner again, then scan again. The pages saved so far are kept.</translation>
    </message>
    <message>
        <source>00000120</source>
        <translation>Check the scanner's cable or connection, then scan again.</translation>
    </message>
    <message>
        <source>00000123</source>
        <translation>Check that the scanner is turned on and connected, then scan again.</translation>
    </message>
    <message>
        <source>00000124</source>
        <translation>Scan the documents again.</translation>
    </message>
    <message>
        <source>00000126</source>
        <translation>Make room on the disk, then scan again.</translation>
    </message>
    <message>
        <source>00000128</source>
        <translation>Scan the pages in smaller batches, or choose another file format.</translation>
    </message>
    <message>
        <source>00000129</source>
        <translation>Change the scan settings in the profile, then scan again.</translation>
    </message>
    <message>
        <source>00000130</source>
        <translation>Scan the pages in smaller batches, or choose a lower resolution.</translation>
    </message>
    <message>
        <source>00000131</source>
        <translation>Turn the scanner off and on again to calibrate it, then scan again.</translation>
    </message>
    <message>
        <source>00000132</source>
        <translation>Check the paper in the feeder, then press Continue Scanning or finish the scan.</translation>
    </message>
    <message>
        <source>00000133</source>
        <translation>Clean the scanner's sensor, then scan again.</translation>
    </message>
    <message>
        <source>00000137</source>
        <translation>Wait until the other device has finished, then scan again.</translation>
    </message>
    <message>
        <source>00000138</source>
        <translation>End the scan on the mobile device, then scan again.</translation>
    </message>
    <message>
        <source>00000139</source>
        <translation>Wait until the cloud service has finished, then scan again.</translation>
    </message>
    <message>
        <source>00000140</source>
        <translation>Check that nothing is caught in the scanner, then scan again.</translation>
    </message>
    <message>
        <source>00000141</source>
        <translation>Scan the documents again.</translation>
    </message>
    <message>
        <source>00000142</source>
        <translation>Scan on with the scanner you started with, or finish the scan.</translation>
    </message>
    <message>
        <source>00000143</source>
        <translation>Turn off the glossy paper check in the profile, or scan the pages on matt paper.</translation>
    </message>
    <message>
        <source>00000144</source>
        <translation>Clear the scan area, then press Continue Scanning or finish the scan.</translation>
    </message>
    <message>
        <source>00000145</source>
        <translation>Check the paper path, then press Continue Scanning or finish the scan.</translation>
    </message>
    <message>
        <source>00000156</source>
        <translation>Load both halves of the carrier sheet together, then press Continue Scanning.</translation>
    </message>
    <message>
        <source>00000157</source>
        <translation>Load the carrier sheet's other half, then press Continue Scanning.</translation>
    </message>
    <message>
        <source>00000158</source>
        <translation>Check the application chosen in the profile, then scan again.</translation>
    </message>
    <message>
        <source>00000161</source>
        <translation>Check the profile's file settings, then scan again.</translation>
    </message>
    <message>
        <source>00000162</source>
        <translation>Choose a shorter page size, or press Continue Scanning to scan the rest.</translation>
    </message>
    <message>
        <source>00000164</source>
        <translation>Choose a page size the scanner supports in the profile, then scan again.</translation>
    </message>
    <message>
        <source>00000165</source>
        <translation>Press Continue Scanning to scan without multi-feed detection, or change the profile.</translation>
    </message>
    <message>
        <source>00000166</source>
        <translation>Choose a lower resolution in the profile, then scan again.</translation>
    </message>
    <message>
        <source>00000170</source>
        <translation>Turn the scanner off and on again, then scan again.</translation>
    </message>
    <message>
        <source>00000171</source>
        <translation>Try the scan again. If this happens again, restart the computer.</translation>
    </message>
    <message>
        <source>00000180</source>
        <translation>Turn the scanner on, then scan again.</translation>
    </message>
    <message>
        <source>00000198</source>
        <translation>Choose a folder you may write to in the profile, then scan again.</translation>
    </message>
    <message>
        <source>00000201</source>
        <translation>Open the scanner, remove the jammed paper, then press Continue Scanning or Stop. The pages saved so far are kept.</translation>
    </message>
    <message>
        <source>00000202</source>
        <translation>Load the document into the feeder, then scan again.</translation>
    </message>
    <message>
        <source>00000204</source>
        <translation>Load the sheets again, then press Continue Scanning, or finish the scan.</translation>
    </message>
    <message>
        <source>00000205</source>
        <translation>Choose whether the pages scanned so far are kept.</translation>
    </message>
    <message>
        <source>00000208</source>
        <translation>Close the scanner's cover, then scan again.</translation>
    </message>
    <message>
        <source>00000215</source>
        <translation>Close the scanner's cover, then press Continue Scanning or finish the scan.</translation>
    </message>
    <message>
        <source>00000219</source>
        <translation>Connect the scanner again. The pages saved so far are kept.</translation>
    </message>
    <message>
        <source>00000223</source>
        <translation>Check the Wi-Fi connection of the scanner, then scan again.</translation>
    </message>
    <message>
        <source>00000227</source>
        <translation>Choose on the scanner's touch panel whether to scan on or finish.</translation>
    </message>
    <message>
        <source>00000228</source>
        <translation>Scan the pages in smaller batches, or choose another file format.</translation>
    </message>
    <message>
        <source>00000229</source>
        <translation>Scan the pages in smaller batches.</translation>
    </message>
    <message>
        <source>0000022a</source>
        <translation>Check the sheets on the scanner's touch panel, then scan on or finish.</translation>
    </message>
    <message>
        <source>00000301</source>
        <translation>Remove the jammed paper, then press Continue Scanning or Stop. The pages saved so far are kept.</translation>
    </message>
    <message>
        <source>00000302</source>
        <translation>Insert the document into the scanner, then scan again.</translation>
    </message>
    <message>
        <source>00000304</source>
        <translation>Feed the sheets one at a time, then press Continue Scanning, or finish the scan.</translation>
    </message>
    <message>
        <source>00000305</source>
        <translation>Choose whether the pages scanned so far are kept.</translation>
    </message>
    <message>
        <source>00000308</source>
        <translation>Close the scanner's cover, then scan again.</translation>
    </message>
    <message>
        <source>00000315</source>
        <translation>Close the scanner's cover, then press Continue Scanning or finish the scan.</translation>
    </message>
    <message>
        <source>00000323</source>
        <translation>Check that the scanner is turned on and near the computer, then scan again.</translation>
    </message>
    <message>
        <source>00000327</source>
        <translation>Place the next page, then press Continue Scanning, or Finish Scanning to keep the pages.</translation>
    </message>
    <message>
        <source>00000401</source>
        <translation>Open the scanner's cover, remove the jammed paper, then press Continue Scanning or Stop. The pages saved so far are kept.</translation>
    </message>
    <message>
        <source>00000402</source>
        <translation>Place the document under the scanner, then scan again.</translation>
    </message>
    <message>
        <source>00000404</source>
        <translation>Feed the sheets one at a time, then press Continue Scanning, or finish the scan.</translation>
    </message>
    <message>
        <source>00000405</source>
        <translation>Choose whether the pages scanned so far are kept.</translation>
    </message>
    <message>
        <source>00000408</source>
        <translation>Close the scanner's cover, then scan again.</translation>
    </message>
    <message>
        <source>00000415</source>
        <translation>Close the scanner's cover, then press Continue Scanning or finish the scan.</translation>
    </message>
    <message>
        <source>00000501</source>
        <translation>Open the scanner, remove the jammed paper, then press Continue Scanning or Stop. Long pages are scanned up to the jam.</translation>
    </message>
    <message>
        <source>00000502</source>
        <translation>Load the document into the feeder, then scan again.</translation>
    </message>
    <message>
        <source>00000504</source>
        <translation>Load the sheets again, then press Continue Scanning, or finish the scan.</translation>
    </message>
    <message>
        <source>00000601</source>
        <translation>Remove the jammed paper, then press Continue Scanning or Stop. The pages saved so far are kept.</translation>
    </message>
    <message>
        <source>00000604</source>
        <translation>Feed the sheets one at a time, then press Continue Scanning, or finish the scan.</translation>
    </message>
    <message>
        <source>00000701</source>
        <translation>Open the scanner's cover, remove the jammed paper, then press Continue Scanning or Stop. The pages saved so far are kept.</translation>
    </message>
    <message>
        <source>00000704</source>
        <translation>Load the sheets again, then choose on the scanner's touch panel whether to scan on or finish.</translation>
    </message>
    <message>
        <source>00000801</source>
        <translation>Open the feeder, remove the jammed paper, then press Continue Scanning or Stop. The pages saved so far are kept.</translation>
    </message>
    <message>
        <source>00000804</source>
        <translation>Load the sheets again, then press Continue Scanning, or finish the scan.</translation>
    </message>
    <message>
        <source>00000901</source>
        <translation>Remove the jammed paper, then choose on the scanner's touch panel whether to scan on or finish.</translation>
    </message>
    <message>
        <source>00000904</source>
        <translation>Load the sheets again, then press Continue Scanning, or finish the scan.</translation>
    </message>
    <message>
        <source>00000a01</source>
        <translation>Open the feeder, remove the jammed paper that was fed back, then press Continue Scanning or Stop.</translation>
    </message>
    <message>
        <source>00000b01</source>
        <translation>Open the scanner, remove the jammed paper, then choose on the scanner's touch panel whether to scan on or finish.</translation>
    </message>
    <message>
        <source>00000c01</source>
        <translation>Open the scanner, remove the jammed paper, then scan long pages at a lower resolution.</translation>
    </message>
    <message>
        <source>00001002</source>
        <translation>There is no paper in the scanner.</translation>
    </message>
    <message>
        <source>00001004</source>
        <translation>Two or more sheets were fed together.</translation>
    </message>
    <message>
        <source>00001008</source>
        <translation>The scanner's cover is open.</translation>
    </message>
    <message>
        <source>00001015</source>
        <translation>The scanner's cover was opened during the scan.</translation>
    </message>
    <message>
        <source>00001028</source>
        <translation>The document would have more than 1000 pages.</translation>
    </message>
    <message>
        <source>00002002</source>
        <translation>There is no paper in the scanner.</translation>
    </message>
    <message>
        <source>00002008</source>
        <translation>The scanner's cover is open.</translation>
    </message>
    <message>
        <source>00002015</source>
        <translation>The scanner's cover was opened during the scan.</translation>
    </message>
    <message>
        <source>00003001</source>
        <translation>The scanner's battery is too low to scan.</translation>
    </message>
    <message>
        <source>00003002</source>
        <translation>Too many documents were found on the scanned image.</translation>
    </message>
    <message>
        <source>00003003</source>
        <translation>The scanner lost power.</translation>
    </message>
    <message>
        <source>00003004</source>
        <translation>%1 cannot go on with this scan.</translation>
    </message>
    <message>
        <source>00003005</source>
        <translation>The scanned images could not be saved.</translation>
    </message>
    <message>
        <source>00003006</source>
        <translation>Text recognition is not installed.</translation>
    </message>
    <message>
        <source>00003007</source>
        <translation>Text recognition for this language is not installed.</translation>
    </message>
    <message>
        <source>00003011</source>
        <translation>The scanner holds too many profiles.</translation>
    </message>
    <message>
        <source>00003012</source>
        <translation>The scanner is busy with another job.</translation>
    </message>
    <message>
        <source>00003019</source>
        <translation>The scanner's touch panel is in use.</translation>
    </message>
    <message>
        <source>0000301b</source>
        <translation>The profile chosen on the scanner cannot be used.</translation>
    </message>
    <message>
        <source>0000301c</source>
        <translation>The scanner stopped to protect the paper.</translation>
    </message>
    <message>
        <source>0000301d</source>
        <translation>The scanner stopped because the paper was fed at an angle.</translation>
    </message>
    <message>
        <source>00003101</source>
        <translation>Charge the scanner's battery, then scan again.</translation>
    </message>
    <message>
        <source>00003102</source>
        <translation>Place fewer documents on the scan area, then scan again.</translation>
    </message>
    <message>
        <source>00003103</source>
        <translation>Charge the scanner's battery or connect it to power, then scan again.</translation>
    </message>
    <message>
        <source>00003104</source>
        <translation>Finish the scan. The pages saved so far are kept.</translation>
    </message>
    <message>
        <source>00003105</source>
        <translation>Check the save folder and the free disk space, then scan again.</translation>
    </message>
    <message>
        <source>00003106</source>
        <translation>Install text recognition, or turn searchable PDF off in the profile.</translation>
    </message>
    <message>
        <source>00003107</source>
        <translation>Install text recognition for the language, or choose another language in the profile.</translation>
    </message>
    <message>
        <source>00003111</source>
        <translation>Delete profiles you do not use, then scan again.</translation>
    </message>
    <message>
        <source>00003112</source>
        <translation>Wait until the scanner has finished its job, then scan again.</translation>
    </message>
    <message>
        <source>00003119</source>
        <translation>End the operation on the scanner's touch panel, then scan again.</translation>
    </message>
    <message>
        <source>0000311b</source>
        <translation>Choose another profile on the scanner, then scan again.</translation>
    </message>
    <message>
        <source>0000311c</source>
        <translation>Check the paper for folds, staples or tape, then press Continue Scanning or finish the scan.</translation>
    </message>
    <message>
        <source>0000311d</source>
        <translation>Load the paper straight, then press Continue Scanning or finish the scan.</translation>
    </message>
    <message>
        <source>00003206</source>
        <translation>Install text recognition, or turn searchable PDF off in the profile.</translation>
    </message>
    <message>
        <source>00003207</source>
        <translation>Install text recognition for the language, or choose another language in the profile.</translation>
    </message>
    <message>
        <source>00003212</source>
        <translation>Wait until the scanner has finished its job, then scan again.</translation>
    </message>
    <message>
        <source>0000321c</source>
        <translation>Check the paper for folds, staples or tape, then choose on the scanner's touch panel whether to scan on.</translation>
    </message>
    <message>
        <source>00004002</source>
        <translation>There is no paper in the scanner.</translation>
    </message>
    <message>
        <source>00004101</source>
        <translation>Check the free disk space, then scan again.</translation>
    </message>
    <message>
        <source>00009004</source>
        <translation>Two or more sheets were fed together.</translation>
    </message>
    <message>
        <source>00110001</source>
        <translation>A scanned page could not be processed.</translation>
    </message>
    <message>
        <source>00110101</source>
        <translation>The pages processed so far are kept. Scan the page again.</translation>
    </message>
    <message>
        <source>IDS_Error_UnknownCode</source>
        <translation>The operation could not be completed (code %1).</translation>
    </message>
    <message>
        <source>IDS_ACCOUNT_CLIK_SKIP_FOR_NO_SIGN</source>
        <translation>You can sign in later. Click Skip to go on without signing in.</translation>
    </message>
    <message>
        <source>IDS_ACCOUNT_LOGIN_IN_TITLE</source>
        <translation>Sign in to your account</translation>
    </message>
    <message>
        <source>IDS_AFTER_CONNECTING_THROUGH_USB</source>
        <translation>After connecting the scanner with the USB cable, click Next.</translation>
    </message>
    <message>
        <source>IDS_ASKING_HOW_TO_USE_IT</source>
        <translation>Ask how to use it</translation>
    </message>
    <message>
        <source>IDS_BLUE_ALREADY_AVAILABLE_PRESS_NEXT</source>
        <translation>The scanner is ready to use. Click Next.</translation>
    </message>
    <message>
        <source>IDS_BLUE_AUTHENTICATION_CANCEL</source>
        <translation>The authentication was cancelled.</translation>
    </message>
    <message>
        <source>IDS_BLUE_AUTHENTICATION_CANCEL_DESCRIPTION</source>
        <translation>The authentication was cancelled on the scanner. To try again, click Retry.</translation>
    </message>
    <message>
        <source>IDS_BLUE_BLUETOOTH_OPEN_SCREEN</source>
        <translation>Turn Bluetooth on in the computer's settings.</translation>
    </message>
    <message>
        <source>IDS_BLUE_COMPLETE_INITIALIZATION</source>
        <translation>Complete the initial settings on the scanner's touch panel.</translation>
    </message>
    <message>
        <source>IDS_BLUE_CONFIRM_CAUSE</source>
        <translation>Check the following and try again.</translation>
    </message>
    <message>
        <source>IDS_BLUE_CONNECTTING</source>
        <translation>Connecting to the scanner...</translation>
    </message>
    <message>
        <source>IDS_BLUE_CONNECT_AC_ADAPTER_USB_QUVINDRA_CAPE</source>
        <translation>Connect the AC adapter and the USB cable to the scanner.</translation>
    </message>
    <message>
        <source>IDS_BLUE_CONNECT_FAILED</source>
        <translation>The connection failed.</translation>
    </message>
    <message>
        <source>IDS_BLUE_CONNECT_FAILED_DESCRIPTION</source>
        <translation>The computer could not connect to the scanner over Bluetooth.</translation>
    </message>
    <message>
        <source>IDS_BLUE_CONNECT_PC_AND_OFF_POWER</source>
        <translation>Disconnect the scanner from the computer and turn its power off.</translation>
    </message>
    <message>
        <source>IDS_BLUE_CONNECT_THE_QUVNIDRA_AC_CABLE</source>
        <translation>Connect the scanner's AC cable.</translation>
    </message>
    <message>
        <source>IDS_BLUE_CONNECT_TO_PUSH_SCANNER</source>
        <translation>Connect to the scanner to send its settings.</translation>
    </message>
    <message>
        <source>IDS_BLUE_CONNOT_FIND_QUVINDRA</source>
        <translation>The scanner cannot be found.</translation>
    </message>
    <message>
        <source>IDS_BLUE_DISPLAY_THE_SECURITY_KEY_CHARACTERS</source>
        <translation>Show the security key's characters</translation>
    </message>
    <message>
        <source>IDS_BLUE_EASILY_CONNECT</source>
        <translation>Connect easily over Bluetooth.</translation>
    </message>
    <message>
        <source>IDS_BLUE_FAILED_RING_TITLE</source>
        <translation>The connection was not completed.</translation>
    </message>
    <message>
        <source>IDS_BLUE_FOLLOW_TOUCH_WAIT_FOR_QUVINDRA_DAZU</source>
        <translation>Follow the instructions on the touch panel and wait for the connection to finish.</translation>
    </message>
    <message>
        <source>IDS_BLUE_NETWORK_NAME</source>
        <translation>Network name</translation>
    </message>
    <message>
        <source>IDS_BLUE_NOT_FOUND_USE_USB_CABLE</source>
        <translation>If the scanner is not found, connect it with the USB cable.</translation>
    </message>
    <message>
        <source>IDS_BLUE_OCCUPY_TAMARACK_CONTENT</source>
        <translation>The scanner is in use by another computer.</translation>
    </message>
    <message>
        <source>IDS_BLUE_OPEN_BLUE_SETTING</source>
        <translation>Open the Bluetooth settings</translation>
    </message>
    <message>
        <source>IDS_BLUE_OPEN_QUVINDRA_CONTENT</source>
        <translation>Turn the scanner on.</translation>
    </message>
    <message>
        <source>IDS_BLUE_PASSWORD_WRONG</source>
        <translation>The security key is wrong.</translation>
    </message>
    <message>
        <source>IDS_BLUE_QUVINDRA_AC_CABLE_PLEASE</source>
        <translation>Connect the scanner's AC cable, please.</translation>
    </message>
    <message>
        <source>IDS_BLUE_QUVINDRA_CONNECT</source>
        <translation>Connect the scanner</translation>
    </message>
    <message>
        <source>IDS_BLUE_QUVINDRA_START_CONNECT</source>
        <translation>The connection to the scanner starts.</translation>
    </message>
    <message>
        <source>IDS_BLUE_QUVINDRA_WIFI_CONNECT</source>
        <translation>Connect the scanner to Wi-Fi</translation>
    </message>
    <message>
        <source>IDS_BLUE_SEARCHIING</source>
        <translation>Searching for scanners...</translation>
    </message>
    <message>
        <source>IDS_BLUE_SECURITY_KEY</source>
        <translation>Security key</translation>
    </message>
    <message>
        <source>IDS_BLUE_SELECT_PROFILE_FROM_SCAN</source>
        <translation>Select a profile on the scanner and scan.</translation>
    </message>
    <message>
        <source>IDS_BLUE_SELECT_QUVINDRA_FROM_LIST</source>
        <translation>Select your scanner from the list.</translation>
    </message>
    <message>
        <source>IDS_BLUE_TITLE_INITIALIZE_QUVINDRA</source>
        <translation>Initialise the scanner</translation>
    </message>
    <message>
        <source>IDS_BLUE_TOUCH_PANEL_TO_INITIALIZE</source>
        <translation>Use the touch panel to initialise the scanner.</translation>
    </message>
    <message>
        <source>IDS_BLUE_USE_BLUE_OR_WIFI</source>
        <translation>Connect over Bluetooth or Wi-Fi.</translation>
    </message>
    <message>
        <source>IDS_BLUE_WIFI_CONNECT_FAILED</source>
        <translation>The scanner could not connect to the Wi-Fi network.</translation>
    </message>
    <message>
        <source>IDS_BLUE_WIFI_CONNECT_FAILED_CONTENT</source>
        <translation>Check the network name and the security key, then try again.</translation>
    </message>
    <message>
        <source>IDS_BLUE_WIFI_CONNECT_FAILED_TITLE</source>
        <translation>Wi-Fi connection failed</translation>
    </message>
    <message>
        <source>IDS_BLUE_WIFI_CONNECT_SSID_CONTENT</source>
        <translation>Select the Wi-Fi network the scanner is to join.</translation>
    </message>
    <message>
        <source>IDS_BTN_CANCEL</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>IDS_BTN_CONNECT</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>IDS_BTN_CONTINUE</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>IDS_BTN_CONTINUE_WIFI_CONNECT</source>
        <translation>Continue the Wi-Fi connection</translation>
    </message>
    <message>
        <source>IDS_BTN_DO_ENABLE</source>
        <translation>Enable</translation>
    </message>
    <message>
        <source>IDS_BTN_DO_RECHEK</source>
        <translation>Check again</translation>
    </message>
    <message>
        <source>IDS_BTN_DO_STOP</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>IDS_BTN_END</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>IDS_BTN_END_SETUP</source>
        <translation>End the setup</translation>
    </message>
    <message>
        <source>IDS_BTN_LETUSUSE</source>
        <translation>Start using it</translation>
    </message>
    <message>
        <source>IDS_BTN_MODEL_COMPACT</source>
        <translation>Compact</translation>
    </message>
    <message>
        <source>IDS_BTN_MODEL_DESKTOP</source>
        <translation>Desktop</translation>
    </message>
    <message>
        <source>IDS_BTN_MODEL_MOBILE</source>
        <translation>Mobile</translation>
    </message>
    <message>
        <source>IDS_BTN_MODEL_OVERHEAD</source>
        <translation>Overhead</translation>
    </message>
    <message>
        <source>IDS_BTN_NEXT</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>IDS_BTN_NO</source>
        <translation>No</translation>
    </message>
    <message>
        <source>IDS_BTN_RADIO_USB</source>
        <translation>USB</translation>
    </message>
    <message>
        <source>IDS_BTN_RADIO_WIFI</source>
        <translation>Wi-Fi</translation>
    </message>
    <message>
        <source>IDS_BTN_REGISTER_CERTIFACTE</source>
        <translation>Register Certificate</translation>
    </message>
    <message>
        <source>IDS_BTN_RESTART</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>IDS_BTN_SEARCH_AGAIN</source>
        <translation>Search Again</translation>
    </message>
    <message>
        <source>IDS_BTN_SETUP_BEGIN</source>
        <translation>Begin the setup</translation>
    </message>
    <message>
        <source>IDS_BTN_SKIP</source>
        <translation>Skip</translation>
    </message>
    <message>
        <source>IDS_BTN_STOP</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>IDS_BTN_UPDATE</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>IDS_BTN_YES</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>IDS_BUTTON_NO_WIFI_MRAK_DISPLAY</source>
        <translation>The Wi-Fi mark is not shown</translation>
    </message>
    <message>
        <source>IDS_BUTTON_RADIOFAST</source>
        <translation>Fast</translation>
    </message>
    <message>
        <source>IDS_BUTTON_RADIONORMAL</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>IDS_BUTTON_WIFI_MARK_DISPLAY</source>
        <translation>The Wi-Fi mark is shown</translation>
    </message>
    <message>
        <source>IDS_CAN_NOT_COMPUTER</source>
        <translation>The computer cannot be used for this connection.</translation>
    </message>
    <message>
        <source>IDS_CHECK_IP_ADDRESS_OF_QUVINDRA</source>
        <translation>Check the scanner's IP address.</translation>
    </message>
    <message>
        <source>IDS_CONNECT_AC_ADAPTER_USB_QUVINDRA_CAPE</source>
        <translation>Connect the AC adapter and the USB cable to the scanner.</translation>
    </message>
    <message>
        <source>IDS_CONNECT_QUVINDRA_TO_THE_COMPUTER</source>
        <translation>Connect the scanner to the computer.</translation>
    </message>
    <message>
        <source>IDS_CONNECT_QUVINDRA_WIRELESS_PPOINT</source>
        <translation>Connect the scanner to a wireless access point.</translation>
    </message>
    <message>
        <source>IDS_CONNECT_THE_AC_ADAPTER_AND_USB</source>
        <translation>Connect the AC adapter and the USB cable.</translation>
    </message>
    <message>
        <source>IDS_COULD_NOT_CONNECT_TO_QUVINDRA_INFO</source>
        <translation>The computer could not connect to the scanner.</translation>
    </message>
    <message>
        <source>IDS_CREAT_SEARCHABLE_DATA_ACCOUNT_LOGIN</source>
        <translation>Sign in to create searchable data in the cloud.</translation>
    </message>
    <message>
        <source>IDS_DEVICE_WIFI_STATUS_CONNECTING</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>IDS_DEVICE_WIFI_STATUS_DISCONNECT</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>IDS_ERROR_GUEST_USER</source>
        <translation>The setup cannot be run by a guest user.</translation>
    </message>
    <message>
        <source>IDS_FIRM_CONNECTION_HAS_FAILED</source>
        <translation>The connection has failed.</translation>
    </message>
    <message>
        <source>IDS_FIRM_NO_NETWORK_INFO</source>
        <translation>The computer is not connected to the Internet.</translation>
    </message>
    <message>
        <source>IDS_FIRM_REQUIRE_FIRMWARE_UPDATE</source>
        <translation>The scanner's firmware needs to be updated.</translation>
    </message>
    <message>
        <source>IDS_FRIMUPDATE_ERROR_TITLE</source>
        <translation>The firmware update failed.</translation>
    </message>
    <message>
        <source>IDS_HELP_LINK_AUTO_MODE_SET</source>
        <translation>How to set the automatic connection mode</translation>
    </message>
    <message>
        <source>IDS_HELP_LINK_DAZU_ICON_INFO</source>
        <translation>About the icon in the menu bar</translation>
    </message>
    <message>
        <source>IDS_HELP_LINK_DESTINATE_NOT_FOUND</source>
        <translation>When the scanner to connect is not found</translation>
    </message>
    <message>
        <source>IDS_HELP_LINK_FIRMUPDATE_FAILED</source>
        <translation>When the firmware update fails</translation>
    </message>
    <message>
        <source>IDS_HELP_LINK_IDRECT_CONNECT</source>
        <translation>About the direct connection</translation>
    </message>
    <message>
        <source>IDS_HELP_LINK_IP_ADDRESS_CHECK</source>
        <translation>How to check the IP address</translation>
    </message>
    <message>
        <source>IDS_HELP_LINK_IP_ADDRESS_SET</source>
        <translation>How to set the IP address</translation>
    </message>
    <message>
        <source>IDS_HELP_LINK_NETWORK_PING_FAILED</source>
        <translation>When the scanner cannot be reached</translation>
    </message>
    <message>
        <source>IDS_HELP_LINK_NOT_POWER_ON</source>
        <translation>When the scanner does not turn on</translation>
    </message>
    <message>
        <source>IDS_HELP_LINK_ONLINE_HELP</source>
        <translation>Online help</translation>
    </message>
    <message>
        <source>IDS_HELP_LINK_USB_CONNECT_FAILED</source>
        <translation>When the USB connection fails</translation>
    </message>
    <message>
        <source>IDS_HELP_LINK_USB_OTHER_ERROR</source>
        <translation>Other USB connection problems</translation>
    </message>
    <message>
        <source>IDS_HELP_LINK_WIFI_OTHER_ERROR</source>
        <translation>Other Wi-Fi connection problems</translation>
    </message>
    <message>
        <source>IDS_HELP_LINK_WIFI_SET_CHANGE</source>
        <translation>How to change the Wi-Fi settings</translation>
    </message>
    <message>
        <source>IDS_HELP_LINK_WIFI_SET_FAILED</source>
        <translation>When the Wi-Fi setting fails</translation>
    </message>
    <message>
        <source>IDS_HELP_LINK_WILL_CONNECT_NOT_FOUND</source>
        <translation>When the network to connect is not found</translation>
    </message>
    <message>
        <source>IDS_INQUIRE_ABOUT_THE_FAULT</source>
        <translation>Ask about a problem</translation>
    </message>
    <message>
        <source>IDS_INTRODUCING_BASIC_USAGE</source>
        <translation>An introduction to the basic use</translation>
    </message>
    <message>
        <source>IDS_LISTTITLE_CONNECT_STATUS</source>
        <translation>Connection</translation>
    </message>
    <message>
        <source>IDS_LISTTITLE_CONNECT_STATUS_VALUE</source>
        <translation>%1
%2</translation>
    </message>
    <message>
        <source>IDS_LISTTITLE_SCANNER_NAME</source>
        <translation>Scanner Name</translation>
    </message>
    <message>
        <source>IDS_LISTTITLE_SEARCHING_STATUS</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>IDS_MENU_CUT</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>IDS_MENU_SELECTALL</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_RESTART_THE_COMPUTER</source>
        <translation>Restart the computer, then try again.</translation>
    </message>
    <message>
        <source>IDS_MSG_AUTHENTICATE_FAILED</source>
        <translation>The authentication failed.</translation>
    </message>
    <message>
        <source>IDS_MSG_DESTINATE_QUVINDRA_NOT_FOUND1</source>
        <translation>The scanner to connect was not found.</translation>
    </message>
    <message>
        <source>IDS_MSG_DESTINATE_QUVINDRA_NOT_FOUND2</source>
        <translation>Check that the scanner is turned on and within reach, then search again.</translation>
    </message>
    <message>
        <source>IDS_MSG_DESTINATE_QUVINDRA_NOT_FOUND_TITLE</source>
        <translation>Scanner not found</translation>
    </message>
    <message>
        <source>IDS_MSG_DIFFERENT_SECURITY</source>
        <translation>The security setting differs from that of the network.</translation>
    </message>
    <message>
        <source>IDS_MSG_FIRMUP_DR_CONNECT_INFO</source>
        <translation>To update the firmware, connect the computer to the Internet through another network.</translation>
    </message>
    <message>
        <source>IDS_MSG_FIRMUP_FAILED_INFO</source>
        <translation>The firmware could not be updated. Try again later.</translation>
    </message>
    <message>
        <source>IDS_MSG_FIRMUP_FAILED_TITLE</source>
        <translation>Firmware update failed</translation>
    </message>
    <message>
        <source>IDS_MSG_FIRMUP_NO_INTERNET_INFO</source>
        <translation>The firmware cannot be downloaded because the computer is not connected to the Internet.</translation>
    </message>
    <message>
        <source>IDS_MSG_FIRMUP_TITLE</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <source>IDS_MSG_FIRMUP_TOOL_NOT_LAUNCHED_INFO</source>
        <translation>The firmware update tool could not be started.</translation>
    </message>
    <message>
        <source>IDS_MSG_FIRMUP_TOOL_NOT_LAUNCHED_TITLE</source>
        <translation>The firmware update tool did not start</translation>
    </message>
    <message>
        <source>IDS_MSG_INTERNAL_ERROR</source>
        <translation>An internal error occurred.</translation>
    </message>
    <message>
        <source>IDS_MSG_IP_ADDRESS_ERROR_BACK_INFO</source>
        <translation>The IP address is not valid. Go back and enter it again.</translation>
    </message>
    <message>
        <source>IDS_MSG_IP_ADDRESS_FIND_NOTHING</source>
        <translation>No scanner was found at the IP address.</translation>
    </message>
    <message>
        <source>IDS_MSG_IP_INPUT_SHEET_MSG_ERROR</source>
        <translation>The IP address is not valid.</translation>
    </message>
    <message>
        <source>IDS_MSG_IP_INPUT_SHEET_MSG_ERROR_TXT</source>
        <translation>Enter four numbers from 0 to 255, separated by periods.</translation>
    </message>
    <message>
        <source>IDS_MSG_MUTILTIP_DEVICES</source>
        <translation>More than one scanner was found.</translation>
    </message>
    <message>
        <source>IDS_MSG_PASSWORD_WRONG</source>
        <translation>The password is wrong.</translation>
    </message>
    <message>
        <source>IDS_MSG_PROFILE_COLOR_INFO</source>
        <translation>The profile colours are shown on the scanner's touch panel.</translation>
    </message>
    <message>
        <source>IDS_MSG_PROFILE_NO_SYNC_TXT</source>
        <translation>The profiles are not synchronised with the scanner.</translation>
    </message>
    <message>
        <source>IDS_MSG_PROFILE_SYNC_TXT</source>
        <translation>The profiles are synchronised with the scanner.</translation>
    </message>
    <message>
        <source>IDS_MSG_QUVINDRA_AP_NOT_CONNECT</source>
        <translation>The scanner is not connected to the access point.</translation>
    </message>
    <message>
        <source>IDS_MSG_QUVINDRA_AUTOMODE_SET1</source>
        <translation>Set the scanner to the automatic connection mode.</translation>
    </message>
    <message>
        <source>IDS_MSG_QUVINDRA_AUTOMODE_SET_TITLE</source>
        <translation>Automatic connection mode</translation>
    </message>
    <message>
        <source>IDS_MSG_QUVINDRA_IS_RUNNING_OR_OTHER</source>
        <translation>The scanner is busy or in use by another computer.</translation>
    </message>
    <message>
        <source>IDS_MSG_QUVINDRA_IS_RUNNING_TOUCHUPANEL</source>
        <translation>The scanner's touch panel is in use.</translation>
    </message>
    <message>
        <source>IDS_MSG_QUVINDRA_NOT_SUPPORT_WIFI</source>
        <translation>The scanner does not support Wi-Fi.</translation>
    </message>
    <message>
        <source>IDS_MSG_QUVINDRA_REPONSE_TIMEOUT</source>
        <translation>The scanner did not answer in time.</translation>
    </message>
    <message>
        <source>IDS_MSG_QUVINDRA_WIFI_CONFIG1</source>
        <translation>Configure the scanner's Wi-Fi settings.</translation>
    </message>
    <message>
        <source>IDS_MSG_QUVINDRA_WIFI_CONFIG_TITLE</source>
        <translation>Wi-Fi settings</translation>
    </message>
    <message>
        <source>IDS_MSG_SELECT_MODEL_CONNECT</source>
        <translation>Select the model to connect.</translation>
    </message>
    <message>
        <source>IDS_MSG_SIMPLE_WIFI_CANCEL</source>
        <translation>The Wi-Fi setup was cancelled.</translation>
    </message>
    <message>
        <source>IDS_MSG_SOFTWARE_UPDATE_INFO1</source>
        <translation>A newer version of the software is available.</translation>
    </message>
    <message>
        <source>IDS_MSG_SOFTWARE_UPDATE_INFO2</source>
        <translation>Update the software, then connect the scanner again.</translation>
    </message>
    <message>
        <source>IDS_MSG_SOFTWARE_UPDATE_TITLE</source>
        <translation>Software update</translation>
    </message>
    <message>
        <source>IDS_MSG_USB_CONNECT_DIFF_BRACKEN_ERROR_TITLE</source>
        <translation>A different scanner is connected.</translation>
    </message>
    <message>
        <source>IDS_MSG_USB_CONNECT_ERROR_HOW2SOLVE</source>
        <translation>How to solve the problem</translation>
    </message>
    <message>
        <source>IDS_MSG_USB_CONNECT_ERROR_INFO</source>
        <translation>Check the USB cable and the scanner's power, then try again.</translation>
    </message>
    <message>
        <source>IDS_MSG_USB_CONNECT_ERROR_TITLE</source>
        <translation>The scanner could not be connected over USB.</translation>
    </message>
    <message>
        <source>IDS_MSG_USB_CONNECT_OTHER_ERROR</source>
        <translation>Another error occurred with the USB connection.</translation>
    </message>
    <message>
        <source>IDS_MSG_USB_DIFFERENT_BRACKEN_RESEARCH</source>
        <translation>Search for the scanner again.</translation>
    </message>
    <message>
        <source>IDS_MSG_USB_DIFFERENT_BRACKEN_SELECT</source>
        <translation>Select the scanner that is connected.</translation>
    </message>
    <message>
        <source>IDS_MSG_USB_DIFFERENT_SCANNER_CONNECT</source>
        <translation>The scanner connected over USB is not the %1 you are setting up.</translation>
    </message>
    <message>
        <source>IDS_MSG_USB_DIFFERENT_SCANNER_CONNECT_TXT</source>
        <translation>The connected scanner is a %1. Connect the scanner you selected, or choose this model.</translation>
    </message>
    <message>
        <source>IDS_MSG_USB_MUTIL_DEVICES</source>
        <translation>More than one scanner is connected over USB. Connect only one.</translation>
    </message>
    <message>
        <source>IDS_MSG_USB_NOT_CONNECTED</source>
        <translation>No scanner is connected over USB.</translation>
    </message>
    <message>
        <source>IDS_MSG_USERID_PASSWORD_WRONG</source>
        <translation>The user name or the password is wrong.</translation>
    </message>
    <message>
        <source>IDS_MSG_WIFI_UNUSED_CONTENT1</source>
        <translation>The computer's Wi-Fi cannot be used.</translation>
    </message>
    <message>
        <source>IDS_MSG_WIFI_UNUSED_CONTENT2</source>
        <translation>Turn the computer's Wi-Fi on, then try again.</translation>
    </message>
    <message>
        <source>IDS_MSG_WIFI_UNUSED_TITLE</source>
        <translation>Wi-Fi is not available</translation>
    </message>
    <message>
        <source>IDS_MSG_WIZARD_CANCEL</source>
        <translation>Do you want to end the setup?</translation>
    </message>
    <message>
        <source>IDS_MSG_WIZARD_CANCEL_TXT</source>
        <translation>You can run the setup again later.</translation>
    </message>
    <message>
        <source>IDS_MSG_WIZARD_FIRST_CANCEL</source>
        <translation>The scanner is not set up yet. Do you want to end the setup? The setup opens again the next time you start Quvindra Zove.</translation>
    </message>
    <message>
        <source>IDS_NETWORK_CONNECTION_REQUIRED_WATCH_VIDEO</source>
        <translation>An Internet connection is needed to watch the video.</translation>
    </message>
    <message>
        <source>IDS_OPEN_FEED_COVER_INITIAL_SETTINGS</source>
        <translation>Open the feed cover to start the initial settings.</translation>
    </message>
    <message>
        <source>IDS_OPEN_FEED_COVER_TURNON_POWER</source>
        <translation>Open the feed cover to turn the power on.</translation>
    </message>
    <message>
        <source>IDS_OPEN_FEED_COVER_TURNON_POWER_KESTREL</source>
        <translation>Open the feed guide to turn the power on.</translation>
    </message>
    <message>
        <source>IDS_OPEN_FEED_COVER_TURNON_POWER_PLOVER</source>
        <translation>Open the paper chute to turn the power on.</translation>
    </message>
    <message>
        <source>IDS_PLEASE_SELECT_CONNECT_METHOD</source>
        <translation>Select how to connect.</translation>
    </message>
    <message>
        <source>IDS_PLOVER_TXT_WIFI_CONNECT</source>
        <translation>Connect the scanner to Wi-Fi from its touch panel.</translation>
    </message>
    <message>
        <source>IDS_PLOVER_WIFI_CONNECT_PLACE</source>
        <translation>Place the scanner where it can reach the access point.</translation>
    </message>
    <message>
        <source>IDS_PROFILE_CHANGE_THE_PROFILE_SYNCHRONIZATION_SETTINGS</source>
        <translation>You can change the profile synchronisation settings later.</translation>
    </message>
    <message>
        <source>IDS_PROFILE_CHANGE_THE_PROFILE_SYNCHRONIZATION_SETTINGS_TAMARACK_L</source>
        <translation>You can change the profile synchronisation settings later in the preferences.</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMPORT</source>
        <translation>Import Profiles</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMPORT_PROFILE_MESSAGE</source>
        <translation>Import the profiles of another scanner?</translation>
    </message>
    <message>
        <source>IDS_PROFILE_IMPORT_PROFILE_MESSAGE_TAMARACK_L</source>
        <translation>Import the profiles of another scanner to this one?</translation>
    </message>
    <message>
        <source>IDS_PROFILE_OVER_LIMIT</source>
        <translation>The number of profiles is over the limit.</translation>
    </message>
    <message>
        <source>IDS_PROGRESS_MSG</source>
        <translation>Please wait...</translation>
    </message>
    <message>
        <source>IDS_QUVINDRA_CONNECT_WIFI</source>
        <translation>The scanner connects to Wi-Fi.</translation>
    </message>
    <message>
        <source>IDS_QUVINDRA_INITIAL_SETTINGS_REQUIRED</source>
        <translation>The scanner needs its initial settings.</translation>
    </message>
    <message>
        <source>IDS_QUVINDRA_INITIAL_SETTING_REQUIRED_INFO</source>
        <translation>Make the initial settings on the scanner's touch panel.</translation>
    </message>
    <message>
        <source>IDS_RED_AUTHEN_ERROR_CONTENT</source>
        <translation>The authentication on the scanner failed. Try again.</translation>
    </message>
    <message>
        <source>IDS_RED_AUTHEN_ERROR_CONTENT_PLOVER</source>
        <translation>The authentication on the scanner failed. Check the touch panel and try again.</translation>
    </message>
    <message>
        <source>IDS_RED_DISPLAY_MODE_SELECT</source>
        <translation>Select the display mode.</translation>
    </message>
    <message>
        <source>IDS_RED_FAILED_TITLE_IP</source>
        <translation>The connection by IP address failed.</translation>
    </message>
    <message>
        <source>IDS_RED_NORMAL_SELECT_MSG</source>
        <translation>Normal mode is selected.</translation>
    </message>
    <message>
        <source>IDS_RED_RADIO_BTN_NORMAL_CONTENT</source>
        <translation>Every user's profiles are shown on the touch panel.</translation>
    </message>
    <message>
        <source>IDS_RED_RADIO_BTN_NORMAL_TITLE</source>
        <translation>Normal mode</translation>
    </message>
    <message>
        <source>IDS_RED_RADIO_BTN_PROVICY_CONTENT_AFTER</source>
        <translation>Only your profiles are shown after you select your computer.</translation>
    </message>
    <message>
        <source>IDS_RED_RADIO_BTN_PROVICY_CONTENT_NOW</source>
        <translation>Only your profiles are shown from now on.</translation>
    </message>
    <message>
        <source>IDS_RED_RADIO_BTN_PROVICY_TITLE</source>
        <translation>Privacy mode</translation>
    </message>
    <message>
        <source>IDS_RED_RLUE_CONTENT_HARRIER_INFO</source>
        <translation>Confirm the connection on the scanner's touch panel.</translation>
    </message>
    <message>
        <source>IDS_RED_RLUE_CONTENT_PLOVER_INFO</source>
        <translation>Confirm the connection on the scanner's screen.</translation>
    </message>
    <message>
        <source>IDS_RED_SET_ERROR_CONTENT</source>
        <translation>The mode could not be set. Try again.</translation>
    </message>
    <message>
        <source>IDS_RED_SET_ERROR_TITLE</source>
        <translation>The mode was not set</translation>
    </message>
    <message>
        <source>IDS_RED_TOGGLE_DISPALY_PROFILE_LINK</source>
        <translation>How the profiles are shown</translation>
    </message>
    <message>
        <source>IDS_RED_TOGGLE_DISPALY_PROFILE_TITLE</source>
        <translation>Profile display</translation>
    </message>
    <message>
        <source>IDS_RED_TOUCH_PANEL_PROFILE_SELECT</source>
        <translation>Select the profiles shown on the touch panel.</translation>
    </message>
    <message>
        <source>IDS_SEARCH_FOR_QUVINDRA_TO_BELOW_AND_PROCESS</source>
        <translation>Search for the scanner below and go on.</translation>
    </message>
    <message>
        <source>IDS_SETUP_STARTS_AUTOMATICALLY</source>
        <translation>The setup starts automatically.</translation>
    </message>
    <message>
        <source>IDS_SETWFI_SAFETY</source>
        <translation>Use a secured Wi-Fi network.</translation>
    </message>
    <message>
        <source>IDS_SOCIAL_LOGIN_FAILED</source>
        <translation>The sign-in failed.</translation>
    </message>
    <message>
        <source>IDS_SOCIAL_PLEASE_USE_BROSWER</source>
        <translation>Complete the sign-in in your web browser.</translation>
    </message>
    <message>
        <source>IDS_SUBTITLE_STARTUPMODE</source>
        <translation>Select how the scanner starts.</translation>
    </message>
    <message>
        <source>IDS_TAMARACK_VIDEO_PLAY</source>
        <translation>Play the video</translation>
    </message>
    <message>
        <source>IDS_TEXT_MODEL_NAME</source>
        <translation>Model name</translation>
    </message>
    <message>
        <source>IDS_TITIE_EXTENSION</source>
        <translation>Extension</translation>
    </message>
    <message>
        <source>IDS_TITLE_APP_AUTO_CLOSE</source>
        <translation>The application closes automatically.</translation>
    </message>
    <message>
        <source>IDS_TITLE_BTNINFO_USE_USB</source>
        <translation>Use the USB cable</translation>
    </message>
    <message>
        <source>IDS_TITLE_CALL_TECHNICAL_SUPPORT</source>
        <translation>Call technical support</translation>
    </message>
    <message>
        <source>IDS_TITLE_COMPLETE_AUTOSCAN</source>
        <translation>Scanning starts when you load the paper.</translation>
    </message>
    <message>
        <source>IDS_TITLE_COMPLETE_USE</source>
        <translation>The scanner is ready to use.</translation>
    </message>
    <message>
        <source>IDS_TITLE_CONNECT_STATUS</source>
        <translation>Connection status</translation>
    </message>
    <message>
        <source>IDS_TITLE_CONNECT_SUCCESS_INFO</source>
        <translation>The scanner is connected.</translation>
    </message>
    <message>
        <source>IDS_TITLE_CONNECT_WITH_QUVINDRA</source>
        <translation>Connect with the scanner</translation>
    </message>
    <message>
        <source>IDS_TITLE_DATA_MANAGE</source>
        <translation>Manage the scanned data</translation>
    </message>
    <message>
        <source>IDS_TITLE_DATA_MANAGE_PLOVER</source>
        <translation>Manage the scanned data on the computer</translation>
    </message>
    <message>
        <source>IDS_TITLE_DAZU_ICON_INFO</source>
        <translation>The icon in the menu bar shows the scanner's state.</translation>
    </message>
    <message>
        <source>IDS_TITLE_DEVICE_SELECT</source>
        <translation>Select your scanner</translation>
    </message>
    <message>
        <source>IDS_TITLE_DEVICE_USB_CABLE_REMOVE</source>
        <translation>Disconnect the USB cable.</translation>
    </message>
    <message>
        <source>IDS_TITLE_DLG_CANCEL_WIFI_SETTING</source>
        <translation>Cancel the Wi-Fi settings?</translation>
    </message>
    <message>
        <source>IDS_TITLE_DLG_CANCEL_WIFI_SETTING_INFO</source>
        <translation>The scanner keeps its current Wi-Fi settings.</translation>
    </message>
    <message>
        <source>IDS_TITLE_DLG_DEVICE_POWER_NOT_ON</source>
        <translation>The scanner is not turned on.</translation>
    </message>
    <message>
        <source>IDS_TITLE_DLG_ENABLE_WECHAT_PROFILE</source>
        <translation>Enable the messaging profile?</translation>
    </message>
    <message>
        <source>IDS_TITLE_DLG_ENABLE_WECHAT_PROFILE_ERROR</source>
        <translation>The messaging profile could not be enabled.</translation>
    </message>
    <message>
        <source>IDS_TITLE_DLG_WIFI_ACCOUNT_SETTING</source>
        <translation>Wi-Fi account settings</translation>
    </message>
    <message>
        <source>IDS_TITLE_DLG_WIFI_CHINA_SETTING</source>
        <translation>Wi-Fi settings for the region</translation>
    </message>
    <message>
        <source>IDS_TITLE_DLG_WIFI_SETTING</source>
        <translation>Wi-Fi settings</translation>
    </message>
    <message>
        <source>IDS_TITLE_ERROR_WIFI_SET</source>
        <translation>The Wi-Fi setting failed.</translation>
    </message>
    <message>
        <source>IDS_TITLE_IP_ADDRESS_SET</source>
        <translation>Set the IP address</translation>
    </message>
    <message>
        <source>IDS_TITLE_LET_US_USE_ACTION_BRACKEN</source>
        <translation>Load a document and press the scan button on the touch panel.</translation>
    </message>
    <message>
        <source>IDS_TITLE_LET_US_USE_ACTION_OLD_DEVICES</source>
        <translation>Load a document and press the scanner's Scan button.</translation>
    </message>
    <message>
        <source>IDS_TITLE_LET_US_USE_ACTION_TAMARACK</source>
        <translation>Load a document and select a profile on the scanner.</translation>
    </message>
    <message>
        <source>IDS_TITLE_LINK_IP_ADDRESS</source>
        <translation>Connect by IP address</translation>
    </message>
    <message>
        <source>IDS_TITLE_NETWORK_ERROR_INFO</source>
        <translation>A network error occurred.</translation>
    </message>
    <message>
        <source>IDS_TITLE_NETWORK_NAME</source>
        <translation>Network name (SSID)</translation>
    </message>
    <message>
        <source>IDS_TITLE_NETWORK_PC_SSID</source>
        <translation>This computer's network: %1</translation>
    </message>
    <message>
        <source>IDS_TITLE_QUVINDRA_NETWORK_PINGING</source>
        <translation>Checking the connection to the scanner...</translation>
    </message>
    <message>
        <source>IDS_TITLE_QUVINDRA_NETWORK_PINGING_INFO</source>
        <translation>This may take a moment.</translation>
    </message>
    <message>
        <source>IDS_TITLE_QUVINDRA_WIFI_STATUS</source>
        <translation>The scanner's Wi-Fi status</translation>
    </message>
    <message>
        <source>IDS_TITLE_SECOND</source>
        <translation>seconds</translation>
    </message>
    <message>
        <source>IDS_TITLE_SELECT_CONNECT_TYPE</source>
        <translation>Select the connection type</translation>
    </message>
    <message>
        <source>IDS_TITLE_STARTUPMODE</source>
        <translation>Start-up mode</translation>
    </message>
    <message>
        <source>IDS_TITLE_TXTRADIOFAST</source>
        <translation>The scanner starts quickly when you open it.</translation>
    </message>
    <message>
        <source>IDS_TITLE_TXTRADIONORMAL</source>
        <translation>The scanner starts when you turn it on.</translation>
    </message>
    <message>
        <source>IDS_TITLE_USB_CABLE_CONNECT</source>
        <translation>Connect the USB cable</translation>
    </message>
    <message>
        <source>IDS_TITLE_USB_CABLE_CONNECTING</source>
        <translation>Connect the scanner with the USB cable</translation>
    </message>
    <message>
        <source>IDS_TITLE_USB_CABLE_DISCONNECT</source>
        <translation>Disconnect the USB cable</translation>
    </message>
    <message>
        <source>IDS_TITLE_USB_CABLE_DISCONNECT_INFO</source>
        <translation>Disconnect the USB cable from the scanner and the computer.</translation>
    </message>
    <message>
        <source>IDS_TITLE_USB_CONFIRM</source>
        <translation>Connect the scanner with the USB cable</translation>
    </message>
    <message>
        <source>IDS_TITLE_USB_CONFIRM_FINAL_ERROR</source>
        <translation>The firmware update failed.</translation>
    </message>
    <message>
        <source>IDS_TITLE_USB_CONFIRM_FINAL_ERROR_HINT</source>
        <translation>If the problem persists, contact support.</translation>
    </message>
    <message>
        <source>IDS_TITLE_USB_CONFIRM_FINAL_ERROR_INFO1</source>
        <translation>The scanner could not be connected over USB.</translation>
    </message>
    <message>
        <source>IDS_TITLE_USB_CONFIRM_FINAL_ERROR_INFO2</source>
        <translation>Check the cable and the power, then try again.</translation>
    </message>
    <message>
        <source>IDS_TITLE_USB_CONFIRM_INFO_RETRY</source>
        <translation>Click Retry to try again.</translation>
    </message>
    <message>
        <source>IDS_TITLE_USB_CONFIRM_INFO_STEP1</source>
        <translation>1. Turn the scanner on.</translation>
    </message>
    <message>
        <source>IDS_TITLE_USB_CONFIRM_INFO_STEP2</source>
        <translation>2. Connect the USB cable to the scanner.</translation>
    </message>
    <message>
        <source>IDS_TITLE_USB_CONFIRM_INFO_STEP3</source>
        <translation>3. Connect the USB cable to the computer.</translation>
    </message>
    <message>
        <source>IDS_TITLE_USB_CONNECT_WITH_PC</source>
        <translation>Connect the scanner to the computer</translation>
    </message>
    <message>
        <source>IDS_TITLE_VIDEO_TUTORIAL</source>
        <translation>Video tutorial</translation>
    </message>
    <message>
        <source>IDS_TITLE_WAITTING_INFO1</source>
        <translation>Waiting for the scanner...</translation>
    </message>
    <message>
        <source>IDS_TITLE_WAITTING_INFO2</source>
        <translation>Do not disconnect the scanner.</translation>
    </message>
    <message>
        <source>IDS_TITLE_WARNING_ENVIRONMENT</source>
        <translation>Check the environment</translation>
    </message>
    <message>
        <source>IDS_TITLE_WATTING_CONNECT_COMFIRM_INFO</source>
        <translation>Confirm the connection on the scanner.</translation>
    </message>
    <message>
        <source>IDS_TITLE_WATTING_CONNECT_INFO</source>
        <translation>Waiting for the connection...</translation>
    </message>
    <message>
        <source>IDS_TITLE_WATTING_WIFI_CONNECT_INFO</source>
        <translation>Waiting for the Wi-Fi connection...</translation>
    </message>
    <message>
        <source>IDS_TITLE_WIFI_CONNECT_COMFIRM</source>
        <translation>Confirm the Wi-Fi connection</translation>
    </message>
    <message>
        <source>IDS_TITLE_WIFI_CONNECT_SETTING</source>
        <translation>Wi-Fi connection settings</translation>
    </message>
    <message>
        <source>IDS_TITLE_WIFI_CONNECT_SUCCESS</source>
        <translation>The scanner is connected.</translation>
    </message>
    <message>
        <source>IDS_TITLE_WIFI_LOGIN_PASSWORD</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>IDS_TITLE_WIFI_LOGIN_SHOW_PASSWORD</source>
        <translation>Show the password</translation>
    </message>
    <message>
        <source>IDS_TITLE_WIFI_LOGIN_TITLE</source>
        <translation>Sign in to the Wi-Fi network</translation>
    </message>
    <message>
        <source>IDS_TITLE_WIFI_LOGIN_USER</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>IDS_TOUCH_PANEL_SETTING_SCREEN_INFO</source>
        <translation>Open the settings screen on the touch panel.</translation>
    </message>
    <message>
        <source>IDS_TXT_ADF</source>
        <translation>Automatic document feeder</translation>
    </message>
    <message>
        <source>IDS_TXT_ADVANCES_TOUCH_PANEL</source>
        <translation>The touch panel moves to the next screen.</translation>
    </message>
    <message>
        <source>IDS_TXT_APCOMPLETED_AFTER_OPERATE_PANLE</source>
        <translation>When the touch panel says the setting is complete, click Next.</translation>
    </message>
    <message>
        <source>IDS_TXT_CHECK_STATUS_TOUCH_PANEL</source>
        <translation>Check the status on the touch panel.</translation>
    </message>
    <message>
        <source>IDS_TXT_CHECK_THE_SCANER_NAME</source>
        <translation>Check the scanner name on the touch panel.</translation>
    </message>
    <message>
        <source>IDS_TXT_CHOOSE_FROM_PANEL_DISPLAY</source>
        <translation>Choose what the touch panel shows.</translation>
    </message>
    <message>
        <source>IDS_TXT_CLICK_HERE_IF_CONNOT_COMPLETE</source>
        <translation>Click here if the setting cannot be completed.</translation>
    </message>
    <message>
        <source>IDS_TXT_CLICK_HERE_IF_NONE_OF_ITEMS_DISPLAY</source>
        <translation>Click here if none of the items is shown.</translation>
    </message>
    <message>
        <source>IDS_TXT_COMPLETE_AND_DISPLAY_SERTTINGS</source>
        <translation>Complete the settings and show them.</translation>
    </message>
    <message>
        <source>IDS_TXT_COMPUTER_NOT_CONNECTED_TO_WIFI</source>
        <translation>The computer is not connected to Wi-Fi.</translation>
    </message>
    <message>
        <source>IDS_TXT_CONFIGURE_NETWOOK_PLEASE_PROCEED</source>
        <translation>Configure the network, then go on.</translation>
    </message>
    <message>
        <source>IDS_TXT_CONFIGURE_SETTINGS_ON_PANEL</source>
        <translation>Configure the settings on the touch panel.</translation>
    </message>
    <message>
        <source>IDS_TXT_CONNECTUSB_SET_ACCESSPOINT</source>
        <translation>Connect the USB cable to set the access point.</translation>
    </message>
    <message>
        <source>IDS_TXT_CONNECT_TO_ACCESS_POINT</source>
        <translation>Connect to the access point.</translation>
    </message>
    <message>
        <source>IDS_TXT_DISPLAY_QUVINDRA_DAZU_SCREEN</source>
        <translation>Show the home screen</translation>
    </message>
    <message>
        <source>IDS_TXT_GET_SSID_FAILED</source>
        <translation>The computer's network name could not be found.</translation>
    </message>
    <message>
        <source>IDS_TXT_GET_SSID_FAILED_FOR_WIFIERROR</source>
        <translation>The computer's network name could not be found because Wi-Fi is off.</translation>
    </message>
    <message>
        <source>IDS_TXT_HAWTHORN_JAM</source>
        <translation>Remove the jammed paper.</translation>
    </message>
    <message>
        <source>IDS_TXT_MOVES_THE_TOUCH_PANEL_FORWORD</source>
        <translation>Move the touch panel forward.</translation>
    </message>
    <message>
        <source>IDS_TXT_MOVE_THE_TOUCH_PANEL</source>
        <translation>Move the touch panel.</translation>
    </message>
    <message>
        <source>IDS_TXT_OPEN_ADF_PAPER_CHUTE</source>
        <translation>Open the feeder's paper chute.</translation>
    </message>
    <message>
        <source>IDS_TXT_OPEN_PAPER_COVER_PLATEN_QUVINDRA</source>
        <translation>Open the paper cover of the scanner.</translation>
    </message>
    <message>
        <source>IDS_TXT_OPERATE_AND_CONFIRM_SUCCESSFUL</source>
        <translation>Operate the touch panel and confirm the result.</translation>
    </message>
    <message>
        <source>IDS_TXT_PLOVER_ANIME_ONE</source>
        <translation>Turn the scanner on.</translation>
    </message>
    <message>
        <source>IDS_TXT_PLOVER_ANIME_THREE</source>
        <translation>Select the computer on the screen.</translation>
    </message>
    <message>
        <source>IDS_TXT_PLOVER_ANIME_TWO</source>
        <translation>Open the settings on the screen.</translation>
    </message>
    <message>
        <source>IDS_TXT_PLOVER_BRACKENSELECTVIEW_SUBTITIE</source>
        <translation>Select the scanner to connect.</translation>
    </message>
    <message>
        <source>IDS_TXT_PLOVER_CHANGE_MODE</source>
        <translation>Change the scanner's mode.</translation>
    </message>
    <message>
        <source>IDS_TXT_PRESS_NEXT_BELOW</source>
        <translation>Click Next below.</translation>
    </message>
    <message>
        <source>IDS_TXT_PRESS_THE_NEXT_BUTTON</source>
        <translation>Click the Next button.</translation>
    </message>
    <message>
        <source>IDS_TXT_PRESS_WI_FI_SETTINGS</source>
        <translation>Press Wi-Fi Settings on the touch panel.</translation>
    </message>
    <message>
        <source>IDS_TXT_PRESS_WI_FI_SETTINGS_MODE</source>
        <translation>Press the Wi-Fi settings mode on the touch panel.</translation>
    </message>
    <message>
        <source>IDS_TXT_RETURN</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>IDS_TXT_SELECT_AP_PRESS_ARROW</source>
        <translation>Select the access point and press the arrow.</translation>
    </message>
    <message>
        <source>IDS_TXT_SELECT_COMPUTER_AND_PROCEED</source>
        <translation>Select the computer and go on.</translation>
    </message>
    <message>
        <source>IDS_TXT_SELECT_INFO_SET_METHOD</source>
        <translation>Select how to set the information.</translation>
    </message>
    <message>
        <source>IDS_TXT_SELECT_LANGUAGE_AND_PROCEED</source>
        <translation>Select the language and go on.</translation>
    </message>
    <message>
        <source>IDS_TXT_SELECT_STARTUPMODE_AND_PROCEED</source>
        <translation>Select the start-up mode and go on.</translation>
    </message>
    <message>
        <source>IDS_TXT_SELECT_THE_CONNECTION_INFORMATION</source>
        <translation>Select the connection information.</translation>
    </message>
    <message>
        <source>IDS_TXT_SELECT_WIFI_AND_PROCEED</source>
        <translation>Select Wi-Fi and go on.</translation>
    </message>
    <message>
        <source>IDS_TXT_SELECT_YES_PRESS_ARROW</source>
        <translation>Select Yes and press the arrow.</translation>
    </message>
    <message>
        <source>IDS_TXT_SETTINGERROR_FIRMUPDATE_INTNETERROR4ARABIC</source>
        <translation>The firmware could not be downloaded. Check the Internet connection.</translation>
    </message>
    <message>
        <source>IDS_TXT_STOPPING_UPDATING</source>
        <translation>Stopping the update...</translation>
    </message>
    <message>
        <source>IDS_TXT_THOUGH_AP_CONNECTED_TO_WIFI</source>
        <translation>The scanner is connected to Wi-Fi through the access point.</translation>
    </message>
    <message>
        <source>IDS_TXT_TXTACTION_SUBTITLE</source>
        <translation>Try scanning a document.</translation>
    </message>
    <message>
        <source>IDS_TXT_USB_CONNECTION_WILL_START</source>
        <translation>The USB connection will start.</translation>
    </message>
    <message>
        <source>IDS_TXT_WARNING_PROCEED_USB_CABLE</source>
        <translation>Do not disconnect the USB cable until the setup is complete.</translation>
    </message>
    <message>
        <source>IDS_TXT_WIFI_OFF</source>
        <translation>Wi-Fi off</translation>
    </message>
    <message>
        <source>IDS_TXT_WIFI_ON</source>
        <translation>Wi-Fi on</translation>
    </message>
    <message>
        <source>IDS_USB_CONNECT</source>
        <translation>USB connection</translation>
    </message>
    <message>
        <source>IDS_USB_CONNECT_ERROR_TITLE</source>
        <translation>USB connection error</translation>
    </message>
    <message>
        <source>IDS_USB_OTHER_EROOR_TXTINFO</source>
        <translation>Another error occurred. Disconnect the USB cable and connect it again.</translation>
    </message>
    <message>
        <source>IDS_USE_THE_TOUCH_PANEL</source>
        <translation>Use the touch panel</translation>
    </message>
    <message>
        <source>IDS_VIDEO_AUDIO</source>
        <translation>The video has sound.</translation>
    </message>
    <message>
        <source>IDS_WIFI_CONNECT</source>
        <translation>Wi-Fi connection</translation>
    </message>
    <message>
        <source>IDS_WIFI_OTHER_ERROR_MESSAGE_TXT</source>
        <translation>Another Wi-Fi error occurred. Try again.</translation>
    </message>
    <message>
        <source>IDS_WINDOW_TITLE_SETUP</source>
        <translation>Setup</translation>
    </message>
    <message>
        <source>IDS_NOTICE_SUCCESS_BLANK</source>
        <translation>The scanned pages were blank, so nothing was saved.</translation>
    </message>
    <message>
        <source>IDS_NOTICE_SUCCESS_DOCUMENT</source>
        <translation>A document of %2 pages was saved to %1.</translation>
    </message>
    <message>
        <source>IDS_NOTICE_SUCCESS_CARD</source>
        <translation>A business card of %2 pages was saved to %1.</translation>
    </message>
    <message>
        <source>IDS_NOTICE_SUCCESS_RECEIPT</source>
        <translation>A receipt of %2 pages was saved to %1.</translation>
    </message>
    <message>
        <source>IDS_NOTICE_SUCCESS_PHOTO</source>
        <translation>A photo of %2 pages was saved to %1.</translation>
    </message>
    <message>
        <source>IDS_NOTICE_SUCCESS_UNCLASSIFIED</source>
        <translation>A scan of %2 pages was saved to %1.</translation>
    </message>
    <message>
        <source>IDS_NOTICE_SUCCESS_CARD_SHEETS</source>
        <translation>%2 business cards were saved to %1.</translation>
    </message>
    <message>
        <source>IDS_NOTICE_SUCCESS_RECEIPT_SHEETS</source>
        <translation>%2 receipts were saved to %1.</translation>
    </message>
    <message>
        <source>IDS_NOTICE_SUCCESS_RELEASEWAIT</source>
        <translation>The scans that were waiting have been saved.</translation>
    </message>
    <message>
        <source>IDS_NOTICE_ERR_HARD</source>
        <translation>The scanner reported a hardware error. Turn it off and on again.</translation>
    </message>
    <message>
        <source>IDS_NOTICE_ERR_JAM</source>
        <translation>A paper jam occurred. Remove the paper and scan again.</translation>
    </message>
    <message>
        <source>IDS_NOTICE_ERR_MULTIFEED</source>
        <translation>Two or more sheets were fed together. Scan them again.</translation>
    </message>
    <message>
        <source>IDS_NOTICE_ERR_OPTICAL</source>
        <translation>The scanner's glass is dirty. Clean it and scan again.</translation>
    </message>
    <message>
        <source>IDS_NOTICE_ERR_SAVE3</source>
        <translation>The scan could not be saved to %1 (%2).</translation>
    </message>
    <message>
        <source>IDS_NOTICE_ERR_SAVE2</source>
        <translation>The scan could not be saved. Check the destination's settings.</translation>
    </message>
    <message>
        <source>IDS_NOTICE_ERR_UNDEFINE</source>
        <translation>An error occurred in Quvindra Cloud. Try again later.</translation>
    </message>
    <message>
        <source>IDS_NOTICE_ERR_ROBINCOVER</source>
        <translation>The scanner's cover is open. Close it and scan again.</translation>
    </message>
    <message>
        <source>IDS_NOTICE_ERR_RAVENCOVER</source>
        <translation>The scanner's paper chute is closed. Open it and scan again.</translation>
    </message>
    <message>
        <source>IDS_NOTICE_ERR_MIGRATENEWAPP</source>
        <translation>This scanner now works with the new application. Move to it to keep scanning.</translation>
    </message>
    <message>
        <source>IDS_NOTICE_ERR_RETURNPAPERPROTECTION</source>
        <translation>The scan stopped to protect the paper. Check the paper and scan again.</translation>
    </message>
    <message>
        <source>IDS_NOTICE_ERR_DUALPATH</source>
        <translation>Paper was fed from both paths. Feed it from one path and scan again.</translation>
    </message>
    <message>
        <source>IDS_NOTICE_ERR_LONGPAPER</source>
        <translation>The paper is too long to scan.</translation>
    </message>
    <message>
        <source>IDS_NOTICE_ERR_SENSORISDIRTY</source>
        <translation>The scanner's sensor is dirty. Clean it and scan again.</translation>
    </message>
    <message>
        <source>IDS_NOTICE_INFO_FIRM</source>
        <translation>New firmware is available for your scanner.</translation>
    </message>
    <message>
        <source>IDS_NOTICE_INFO_INFO</source>
        <translation>There is news from Quvindra Cloud.</translation>
    </message>
    <message>
        <source>IDS_NOTICE_INFO_STOPPLAN</source>
        <translation>A planned stop of Quvindra Cloud is coming up.</translation>
    </message>
    <message>
        <source>IDS_NOTICE_INFO_TOKENEXPIRED</source>
        <translation>The sign-in to %1 has expired. Sign in to %1 again.</translation>
    </message>
    <message>
        <source>IDS_NOTICE_INFO_COUNTZERO</source>
        <translation>No pages are left for text recognition this month.</translation>
    </message>
    <message>
        <source>IDS_NOTICE_ACCEPT_PUTBATCH</source>
        <translation>The scanned pages were received by Quvindra Cloud.</translation>
    </message>
    <message>
        <source>IDS_NOTICE_ACCEPT_STOP</source>
        <translation>The scan was stopped.</translation>
    </message>
    <message>
        <source>IDS_NOTICE_HOLD_RELEASEHOLD</source>
        <translation>Scans are waiting to be saved. Open the home application to save them.</translation>
    </message>
    <message>
        <source>SaveFolder_Root</source>
        <translation>Quvindra Cloud</translation>
    </message>
    <message>
        <source>SaveFolder_NA</source>
        <translation>Default folder</translation>
    </message>
    <message>
        <source>SaveFolder_Document</source>
        <translation>Documents</translation>
    </message>
    <message>
        <source>SaveFolder_Card</source>
        <translation>Business Cards</translation>
    </message>
    <message>
        <source>SaveFolder_Receipt</source>
        <translation>Receipts</translation>
    </message>
    <message>
        <source>SaveFolder_Photo</source>
        <translation>Photos</translation>
    </message>
    <message>
        <source>LOGIN_ERROR_PASSWORD_ERROR</source>
        <translation>The password must have at least 8 characters: letters, digits and symbols other than " &amp; ' ; &lt; = &gt; ` and ~, without spaces.</translation>
    </message>
    <message>
        <source>LOGIN_ERROR_WRONG_EMAIL</source>
        <translation>Enter your e-mail address as the user name.</translation>
    </message>
    <message>
        <source>00001-011</source>
        <translation>The scanner could not complete the operation (error %1). Turn the scanner off and on, then try again.</translation>
    </message>
    <message>
        <source>00001-101</source>
        <translation>An unexpected error occurred (error %1). Try again; if the error persists, restart the scanner and this computer.</translation>
    </message>
    <message>
        <source>00011-026</source>
        <translation>EAP-MD5</translation>
    </message>
    <message>
        <source>00011-027</source>
        <translation>PEAP (MSCHAPv2)</translation>
    </message>
    <message>
        <source>00011-028</source>
        <translation>EAP-TLS</translation>
    </message>
    <message>
        <source>00011-029</source>
        <translation>EAP-TTLS (PAP)</translation>
    </message>
    <message>
        <source>00011-030</source>
        <translation>EAP-TTLS (CHAP)</translation>
    </message>
    <message>
        <source>00011-031</source>
        <translation>EAP-TTLS (MSCHAPv2)</translation>
    </message>
    <message>
        <source>00011-032</source>
        <translation>LEAP</translation>
    </message>
    <message>
        <source>00011-033</source>
        <translation>EAP-FAST</translation>
    </message>
    <message>
        <source>qcloud_err_66050</source>
        <translation>The cloud service accepted the request but has not finished it yet. Try again in a moment.</translation>
    </message>
    <message>
        <source>qcloud_err_66560</source>
        <translation>The cloud service could not accept the request. Try again later.</translation>
    </message>
    <message>
        <source>qcloud_err_66561</source>
        <translation>This application could not identify itself to the cloud service.</translation>
    </message>
    <message>
        <source>qcloud_err_66563</source>
        <translation>Your account is not allowed to do this.</translation>
    </message>
    <message>
        <source>qcloud_err_66564</source>
        <translation>The item was not found on the cloud service.</translation>
    </message>
    <message>
        <source>qcloud_err_66565</source>
        <translation>The cloud service does not support this request.</translation>
    </message>
    <message>
        <source>qcloud_err_66566</source>
        <translation>The cloud service could not accept the request.</translation>
    </message>
    <message>
        <source>qcloud_err_66569</source>
        <translation>The item was changed at the same time elsewhere. Try again.</translation>
    </message>
    <message>
        <source>qcloud_err_66576</source>
        <translation>The item is no longer on the cloud service.</translation>
    </message>
    <message>
        <source>qcloud_err_66578</source>
        <translation>The item was changed on the cloud service. Reload it and try again.</translation>
    </message>
    <message>
        <source>qcloud_err_66596</source>
        <translation>The online service connected to your account reported an error. Try again later.</translation>
    </message>
    <message>
        <source>qcloud_err_66816</source>
        <translation>The cloud service had an internal error. Try again later.</translation>
    </message>
    <message>
        <source>qcloud_err_66818</source>
        <translation>The cloud service could not be reached through the network. Try again later.</translation>
    </message>
    <message>
        <source>qcloud_err_66819</source>
        <translation>The cloud service is currently unavailable. Try again later.</translation>
    </message>
    <message>
        <source>qcloud_err_66820</source>
        <translation>The cloud service did not answer in time. Try again later.</translation>
    </message>
    <message>
        <source>qcloud_err_66832</source>
        <translation>The online service is currently unavailable. Try again later.</translation>
    </message>
    <message>
        <source>qcloud_err_70656</source>
        <translation>The sign-in request was not accepted by the cloud service.</translation>
    </message>
    <message>
        <source>qcloud_err_70657</source>
        <translation>Your sign-in has expired. Sign in again.</translation>
    </message>
    <message>
        <source>qcloud_err_70692</source>
        <translation>The online service connected to your account needs to be authorised again.</translation>
    </message>
    <message>
        <source>qcloud_err_74752</source>
        <translation>The sign-in request was incomplete. Try signing in again.</translation>
    </message>
    <message>
        <source>qcloud_err_74753</source>
        <translation>This application could not identify itself to the cloud service.</translation>
    </message>
    <message>
        <source>qcloud_err_74788</source>
        <translation>The online service connected to your account reported an error. Try again later.</translation>
    </message>
    <message>
        <source>qcloud_err_78848</source>
        <translation>This application is not allowed to sign in to the cloud service.</translation>
    </message>
    <message>
        <source>qcloud_err_78849</source>
        <translation>Your account could not be confirmed. Sign in again.</translation>
    </message>
    <message>
        <source>qcloud_err_82944</source>
        <translation>Your sign-in has expired. Sign in again.</translation>
    </message>
    <message>
        <source>qcloud_err_82945</source>
        <translation>This application is not authorised for your account.</translation>
    </message>
    <message>
        <source>qcloud_err_87040</source>
        <translation>The e-mail address or the password is wrong.</translation>
    </message>
    <message>
        <source>qcloud_err_87041</source>
        <translation>The cloud service asked you to sign in again.</translation>
    </message>
    <message>
        <source>qcloud_err_91137</source>
        <translation>Your sign-in is no longer valid. Sign in again.</translation>
    </message>
    <message>
        <source>qcloud_err_95232</source>
        <translation>This application is not authorised for your account.</translation>
    </message>
    <message>
        <source>qcloud_err_95233</source>
        <translation>This application could not identify itself to the cloud service.</translation>
    </message>
    <message>
        <source>qcloud_err_99328</source>
        <translation>Your account is locked. Wait a while, then sign in again.</translation>
    </message>
    <message>
        <source>qcloud_err_103424</source>
        <translation>The sign-in was refused by the cloud service.</translation>
    </message>
    <message>
        <source>qcloud_err_119808</source>
        <translation>The cloud service could not be reached. Check the network connection.</translation>
    </message>
    <message>
        <source>qcloud_err_123904</source>
        <translation>The cloud service is currently unavailable. Try again later.</translation>
    </message>
    <message>
        <source>qcloud_err_128000</source>
        <translation>The cloud service refused the request.</translation>
    </message>
    <message>
        <source>qcloud_err_128001</source>
        <translation>The cloud service refused your sign-in. Sign in again.</translation>
    </message>
    <message>
        <source>qcloud_err_131073</source>
        <translation>The answer of the cloud service could not be read.</translation>
    </message>
    <message>
        <source>qcloud_err_131074</source>
        <translation>The region of your account could not be found.</translation>
    </message>
    <message>
        <source>qcloud_err_131075</source>
        <translation>Notices of the cloud service could not be turned on for this computer.</translation>
    </message>
    <message>
        <source>qcloud_err_131076</source>
        <translation>The language and region settings of this computer are not supported by the cloud service.</translation>
    </message>
    <message>
        <source>qcloud_err_132096</source>
        <translation>Enter the verification code to sign in.</translation>
    </message>
    <message>
        <source>qcloud_err_132097</source>
        <translation>The account no longer exists.</translation>
    </message>
    <message>
        <source>qcloud_err_136192</source>
        <translation>The verification code is wrong or has expired.</translation>
    </message>
    <message>
        <source>qcloud_err_136193</source>
        <translation>Your sign-in details are no longer valid. Sign in again.</translation>
    </message>
    <message>
        <source>qcloud_err_140288</source>
        <translation>Too many computers and devices are signed in to this account. Sign out on one of them, then try again.</translation>
    </message>
    <message>
        <source>qcloud_err_140289</source>
        <translation>Agree to the terms of use of the cloud service to go on.</translation>
    </message>
    <message>
        <source>qcloud_err_144384</source>
        <translation>Your account is locked after too many wrong verification codes. Wait a while, then try again.</translation>
    </message>
    <message>
        <source>qcloud_err_144385</source>
        <translation>This computer is not registered with your account. Sign in again.</translation>
    </message>
    <message>
        <source>qcloud_err_196609</source>
        <translation>The cloud service could not be reached. Check the network connection.</translation>
    </message>
    <message>
        <source>qcloud_err_196610</source>
        <translation>The cloud service did not answer in time. Check the network connection and try again.</translation>
    </message>
    <message>
        <source>qcloud_err_262145</source>
        <translation>An unexpected error occurred on the cloud service.</translation>
    </message>
    <message>
        <source>qcloud_getfolderinfo_err_66566</source>
        <translation>The folders of this service cannot be listed. Authorise the service again, then try again.</translation>
    </message>
    <message>
        <source>qcloud_getfolderinfo_err_66576</source>
        <translation>The folder is no longer on the service. Choose another folder.</translation>
    </message>
    <message>
        <source>qcloud_err_unknown</source>
        <translation>The cloud service reported an error (code 0x%1).</translation>
    </message>
    <message>
        <source>IDS_SERVICE_LIST_TITLE</source>
        <translation>Choose a service</translation>
    </message>
    <message>
        <source>IDS_SERVICE_LIST_CANCEL_BTN</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>IDS_SERVICE_LIST_SELECT_BTN</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>IDS_SERVICE_LIST_DESCRIPTION</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>IDS_FOLDERINFO_SELECT_BTN</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>IDS_FOLDERINFO_CANCEL_BTN</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>IDS_FOLDERINFO_TITLE</source>
        <translation>Choose a folder</translation>
    </message>
    <message>
        <source>AuthHandleWindowTitle</source>
        <translation>Finish connecting the service in your web browser.</translation>
    </message>
    <message>
        <source>QVMC_ALERT_CANCEL_BUTTON</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>IDS_TITLE_MSG_FORGURUGURUWND</source>
        <translation>Agree to the terms of use in your web browser.</translation>
    </message>
    <message>
        <source>IDS_AUTH_CANCEL_BTN</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>AUTHORIZATION_ERROR_MESSAGE</source>
        <translation>The authorisation page could not be opened. Check your connection, then try again.</translation>
    </message>
    <message>
        <source>IDS_CONCUR_VIEW_TITLE</source>
        <translation>Expense Service User</translation>
    </message>
    <message>
        <source>IDS_CONCUR_VIEW_INFO</source>
        <translation>Choose the user on whose behalf the documents are filed.</translation>
    </message>
    <message>
        <source>IDS_CONCUR_VIEW_TBLHD_NAME</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>IDS_CONCUR_VIEW_TBLHD_MAIL</source>
        <translation>E-mail Address</translation>
    </message>
    <message>
        <source>IDS_CONCUR_VIEW_OK_BUTTON</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>IDS_CONCUR_VIEW_END_BUTTON</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>CONCUR_SELECTED_INFO</source>
        <translation>Chosen user: %1</translation>
    </message>
    <message>
        <source>putConcurDelegator_err_409</source>
        <translation>This user cannot be chosen. Choose another user.</translation>
    </message>
    <message>
        <source>ALERT_USED_TOUCH_PANEL_MSG</source>
        <translation>The scanner's touch panel is in use. Finish working on the scanner, then start the tool again.</translation>
    </message>
    <message>
        <source>AlertCancelBtn</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>AlertConfirmMsg</source>
        <translation>Write the new magnification values to the scanner? The tool ends after writing.</translation>
    </message>
    <message>
        <source>AlertConnectFailedMsg</source>
        <translation>No scanner is connected. Connect the scanner with its USB cable, then start the tool again.</translation>
    </message>
    <message>
        <source>AlertDazuLaunchedMsg</source>
        <translation>The scan program is running. Quit it, then click Try Again.</translation>
    </message>
    <message>
        <source>AlertDeviceUnsupportMsg</source>
        <translation>The magnification of this scanner cannot be adjusted with this tool.</translation>
    </message>
    <message>
        <source>AlertFailedCreateDeviceMsg</source>
        <translation>The scanner could not be opened. Connect it again, then start the tool again.</translation>
    </message>
    <message>
        <source>AlertFailedGetDeviceListMsg</source>
        <translation>The scanner was disconnected while it was being prepared. Connect it again, then start the tool again.</translation>
    </message>
    <message>
        <source>AlertFailedLockDeviceMsg</source>
        <translation>The scanner stopped responding while it was being opened. Connect it again, then start the tool again.</translation>
    </message>
    <message>
        <source>AlertFailedSTICreateInstanceMsg</source>
        <translation>The scanner could not be prepared for the tool.</translation>
    </message>
    <message>
        <source>AlertLaunchingMsg</source>
        <translation>The magnification tool is already running.</translation>
    </message>
    <message>
        <source>AlertManagerLaunchedMsg</source>
        <translation>Another program is using the scanner. Quit it, then click Try Again.</translation>
    </message>
    <message>
        <source>AlertManyScannerMsg</source>
        <translation>More than one scanner is connected. Connect only the scanner to adjust, then start the tool again.</translation>
    </message>
    <message>
        <source>AlertMobileOccupyScannerMsg</source>
        <translation>The %1 is being used by a mobile device. Stop using the %2 from the mobile device, then start the tool again.</translation>
    </message>
    <message>
        <source>AlertOKBtn</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>AlertOtherAppLaunchedMsg</source>
        <translation>Another program is using the scanner. Quit it, then click Try Again.</translation>
    </message>
    <message>
        <source>AlertPanelTitle</source>
        <translation>Magnification Adjustment</translation>
    </message>
    <message>
        <source>AlertReadEEPROMFailedMsg</source>
        <translation>The magnification values could not be read from the scanner.</translation>
    </message>
    <message>
        <source>AlertReadHardwareStatusFailedMsg</source>
        <translation>The scanner's status could not be read.</translation>
    </message>
    <message>
        <source>AlertTAMARACKOccupyMsg</source>
        <translation>The scanner is in use by another computer or program. Finish that work, then try again.</translation>
    </message>
    <message>
        <source>AlertTryAgainBtn</source>
        <translation>Try Again</translation>
    </message>
    <message>
        <source>AlertUserUnaccessMsg</source>
        <translation>The tool needs an administrator's authorisation, which was not given.</translation>
    </message>
    <message>
        <source>AlertWriteEEPROMFailedMsg</source>
        <translation>The magnification values could not be written to the scanner.</translation>
    </message>
    <message>
        <source>AlertYESBtn</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>MagAdjustADFCaption</source>
        <translation>Magnification</translation>
    </message>
    <message>
        <source>MagAdjustReturnCaption</source>
        <translation>Return-path magnification</translation>
    </message>
    <message>
        <source>MagAdjustValueRangeMsg</source>
        <translation>Enter a value from -12.7 to 12.8.</translation>
    </message>
    <message>
        <source>MagAdjustWindowTitle</source>
        <translation>Magnification Adjustment</translation>
    </message>
    <message>
        <source>IDS_NAME_MYINBOX</source>
        <translation>My Inbox</translation>
    </message>
    <message>
        <source>IDS_NAME_ALL_RECEIPTS</source>
        <translation>All Receipts</translation>
    </message>
    <message>
        <source>IDS_NAME_NO_FILTER</source>
        <translation>No Filter</translation>
    </message>
    <message>
        <source>IDS_NAME_UNCHECKED</source>
        <translation>Unchecked</translation>
    </message>
    <message>
        <source>IDS_PAYMENT_METHOD_CARD</source>
        <translation>CARD</translation>
    </message>
    <message>
        <source>IDS_PAYMENT_METHOD_CASH</source>
        <translation>CASH</translation>
    </message>
    <message>
        <source>IDS_INBOX_DEFAULT_NAME</source>
        <translation>Inbox</translation>
    </message>
    <message>
        <source>IDS_FILTER_DEFAULT_NAME</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>IDS_CATEGORY_DEFAULT_NAME</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>IDS_SUBCATEGORY_DEFAULT_NAME</source>
        <translation>Subcategory</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_9105</source>
        <translation>There is not enough free disk space to update the receipt database. Free some space and try again.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_9135</source>
        <translation>The receipt database cannot be used.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_9143</source>
        <translation>The receipt database could not be updated.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_9149</source>
        <translation>Some names were changed because they were the same as preset names:
%1</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_9153</source>
        <translation>The receipt database was made by a newer version and cannot be read.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_9139</source>
        <translation>An unknown error occurred.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_9000</source>
        <translation>An error occurred (%1).</translation>
    </message>
    <message>
        <source>IDS_MSG_BUTTON_OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>IDS_MSG_BUTTON_CANCEL</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>IDS_INDICATOR_PROCESSING</source>
        <translation>Processing...</translation>
    </message>
    <message>
        <source>IDS_MENU_INBOX</source>
        <translation>Inbox</translation>
    </message>
    <message>
        <source>IDS_MENU_INBOX_FILTER</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>BTN_CANCEL</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>DB_MIGRATE_WINDOW_TITLE</source>
        <translation>Updating the Receipt Database</translation>
    </message>
    <message>
        <source>IDS_SETTING_CURRENCY_ARRAY</source>
        <translation>USD/GBP/EUR/RUB/CAD/MXN/AUD/SGD/CNY/TWD/KRW/JPY/CHF/Other</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_0011</source>
        <translation>There is not enough free disk space to copy the business card library. Free some space and try again.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_0012</source>
        <translation>The business card library cannot be read. It may be damaged, or a file it needs is missing or cannot be written.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_0017</source>
        <translation>The business card library is in use by another program. Close that program and try again.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_0135</source>
        <translation>The business card library could not be updated.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_0136</source>
        <translation>The folder for the copy of the business card library is missing or cannot be written.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_0216</source>
        <translation>The business card library was made by a newer version of the card software and cannot be read.</translation>
    </message>
    <message>
        <source>IDS_MSG_ERR_0222</source>
        <translation>The path of the business card library is too long. Move the library to a folder with a shorter path and try again.</translation>
    </message>
    <message>
        <source>IDS_BUTTON_MSG_RETRY</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>IDS_BUTTON_MSG_READ</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>IDS_BUTTON_MSG_CONTINUE</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>IDS_MSG_ConfirmCancelOperation</source>
        <translation>Do you want to stop updating the business card library?</translation>
    </message>
    <message>
        <source>IDS_MSG_ProgressHint</source>
        <translation>%1%</translation>
    </message>
    <message>
        <source>IDS_TOOLTIP_CancelOperationButton</source>
        <translation>Stop updating the business card library</translation>
    </message>
    <message>
        <source>IDS_MSG_InitDatabaseIsPreparing</source>
        <translation>Preparing the business card library…</translation>
    </message>
    <message>
        <source>IDS_MSG_MigrateDatabaseIsPreparing</source>
        <translation>Preparing to update the business card library…</translation>
    </message>
    <message>
        <source>IDS_MSG_InitDatabaseIsRunning</source>
        <translation>Reading the business card library…</translation>
    </message>
    <message>
        <source>IDS_MSG_MigrateDatabaseIsRunning</source>
        <translation>Updating the business card library…</translation>
    </message>
</context>
</TS>
