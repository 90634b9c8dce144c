<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name></name>
    <message id="Action_Custom">
        <source>Custom</source>
        <translation>Custom</translation>
    </message>
    <message id="Action_Search">
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message id="Add_Button_Accessibility_Label">
        <source>New reminder</source>
        <translation>New reminder</translation>
    </message>
    <message id="Add_Button_Tooltip">
        <source>New reminder</source>
        <translation>New reminder</translation>
    </message>
    <message id="Add_Card_Title">
        <source>New Reminder</source>
        <translation>New Reminder</translation>
    </message>
    <message id="Calendar_Day_Label">
        <source>Show this day’s reminders</source>
        <translation>Show this day’s reminders</translation>
    </message>
    <message id="Calendar_Next_Label">
        <source>Next month</source>
        <translation>Next month</translation>
    </message>
    <message id="Calendar_Prev_Label">
        <source>Previous month</source>
        <translation>Previous month</translation>
    </message>
    <message id="Calendar_Zero_State">
        <source>No reminders on %@</source>
        <translation>No reminders on %@</translation>
    </message>
    <message id="Call_Emojis">
        <source>📞|☎|📱</source>
        <translation>📞|☎|📱</translation>
    </message>
    <message id="Call_Strings">
        <source>call|phone|ring|dial|voicemail</source>
        <translation>call|phone|ring|dial|voicemail</translation>
    </message>
    <message id="Cancel_Action">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="Card_Activation_Distance_Label">
        <source>Distance</source>
        <translation>Distance</translation>
    </message>
    <message id="Card_Activation_Type_Label">
        <source>Remind me</source>
        <translation>Remind me</translation>
    </message>
    <message id="Card_Button_Accessibility_Label">
        <source>Cards</source>
        <translation>Cards</translation>
    </message>
    <message id="Card_Checklist_Label">
        <source>Checklist</source>
        <translation>Checklist</translation>
    </message>
    <message id="Card_Checklist_Placeholder">
        <source>Add an item</source>
        <translation>Add an item</translation>
    </message>
    <message id="Card_Date_Label_Mac">
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message id="Card_Date_Switch_Label">
        <source>On a day</source>
        <translation>On a day</translation>
    </message>
    <message id="Card_EndDate_Label_Mac">
        <source>Ends</source>
        <translation>Ends</translation>
    </message>
    <message id="Card_Location_Label">
        <source>Place</source>
        <translation>Place</translation>
    </message>
    <message id="Card_Note_Placeholder">
        <source>Notes</source>
        <translation>Notes</translation>
    </message>
    <message id="Card_Notes_Label">
        <source>Notes</source>
        <translation>Notes</translation>
    </message>
    <message id="Card_Repeat_Label">
        <source>Every time</source>
        <translation>Every time</translation>
    </message>
    <message id="Card_Repeat_Label_Mac">
        <source>Repeat</source>
        <translation>Repeat</translation>
    </message>
    <message id="Card_Title_Placeholder">
        <source>Title</source>
        <translation>Title</translation>
    </message>
    <message id="Checklist_Card_Title">
        <source>Checklist</source>
        <translation>Checklist</translation>
    </message>
    <message id="Checklist_Card_Tooltip">
        <source>Open the checklist</source>
        <translation>Open the checklist</translation>
    </message>
    <message id="Checklist_Count_Plural_Format">
        <source>%lu items left</source>
        <translation>%lu items left</translation>
    </message>
    <message id="Checklist_Count_Singular_Format">
        <source>%lu item left</source>
        <translation>%lu item left</translation>
    </message>
    <message id="Checklist_Options_Label">
        <source>Checklist options</source>
        <translation>Checklist options</translation>
    </message>
    <message id="Cleaning_Emojis">
        <source>🧹|🧽|🧼|🪣</source>
        <translation>🧹|🧽|🧼|🪣</translation>
    </message>
    <message id="Cleaning_Strings">
        <source>clean|cleaning|vacuum|hoover|dusting|mop|tidy|scrub|dishes</source>
        <translation>clean|cleaning|vacuum|hoover|dusting|mop|tidy|scrub|dishes</translation>
    </message>
    <message id="Clear_Cache_Action">
        <source>Reset iCloud Sync</source>
        <translation>Reset iCloud Sync</translation>
    </message>
    <message id="Clear_Cache_Action_Complete">
        <source>The sync cache has been reset. Tarn fetches your reminders from iCloud again at the next sync.</source>
        <translation>The sync cache has been reset. Tarn fetches your reminders from iCloud again at the next sync.</translation>
    </message>
    <message id="Close_Action">
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message id="Coffee_Emojis">
        <source>☕|🫖</source>
        <translation>☕|🫖</translation>
    </message>
    <message id="Coffee_Strings">
        <source>coffee|espresso|latte|cappuccino|café|cafe|tea</source>
        <translation>coffee|espresso|latte|cappuccino|café|cafe|tea</translation>
    </message>
    <message id="Complete_Action">
        <source>Complete</source>
        <translation>Complete</translation>
    </message>
    <message id="Complete_Button_Accessibility_Label">
        <source>Complete reminder</source>
        <translation>Complete reminder</translation>
    </message>
    <message id="Complete_Top_Card_Shortcut">
        <source>Complete the top card</source>
        <translation>Complete the top card</translation>
    </message>
    <message id="Copy_Action">
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message id="Create_Cards_Delete_Prompt">
        <source>Each open item becomes a reminder of its own. What should happen to this reminder?</source>
        <translation>Each open item becomes a reminder of its own. What should happen to this reminder?</translation>
    </message>
    <message id="Create_Cards_From_Checklist_Items">
        <source>Make Reminders of Open Items</source>
        <translation>Make Reminders of Open Items</translation>
    </message>
    <message id="Create_New_Reminder_Shortcut">
        <source>New reminder</source>
        <translation>New reminder</translation>
    </message>
    <message id="Current_Location_Button_Title">
        <source>Current Location</source>
        <translation>Current Location</translation>
    </message>
    <message id="Current_Location_Placemark_Title">
        <source>Current Location</source>
        <translation>Current Location</translation>
    </message>
    <message id="Custom_Repeat_Format_With_Ordinals_Capitalized">
        <source>Every %@ on %@</source>
        <translation>Every %@ on %@</translation>
    </message>
    <message id="Custom_Repeat_Format_Without_Ordinals_Capitalized">
        <source>Every %@</source>
        <translation>Every %@</translation>
    </message>
    <message id="Custom_Repeat_Label">
        <source>Every</source>
        <translation>Every</translation>
    </message>
    <message id="Custom_Repeat_Next_Date">
        <source>Next</source>
        <translation>Next</translation>
    </message>
    <message id="Custom_Repeat_Repeat_On_label">
        <source>On</source>
        <translation>On</translation>
    </message>
    <message id="Date_Activation_Distance_Format">
        <source>%d m</source>
        <translation>%d m</translation>
    </message>
    <message id="Date_Label_Accessibility_Label">
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message id="Date_Switch_Off_Accessibility_Hint">
        <source>the reminder has no date</source>
        <translation>the reminder has no date</translation>
    </message>
    <message id="Date_Switch_On_Accessibility_Hint">
        <source>the reminder has a date</source>
        <translation>the reminder has a date</translation>
    </message>
    <message id="Date_Weekend_Preset">
        <source>This Weekend</source>
        <translation>This Weekend</translation>
    </message>
    <message id="Day_String_As_Long_Weekday">
        <source>EEEE</source>
        <translation>EEEE</translation>
    </message>
    <message id="Day_String_As_Number">
        <source>d</source>
        <translation>d</translation>
    </message>
    <message id="Day_String_As_Weekday">
        <source>EEE</source>
        <translation>EEE</translation>
    </message>
    <message id="Days_Plural">
        <source>days</source>
        <translation>days</translation>
    </message>
    <message id="Days_Plural_Before">
        <source>days before</source>
        <translation>days before</translation>
    </message>
    <message id="Days_Singular">
        <source>day</source>
        <translation>day</translation>
    </message>
    <message id="Days_Singular_Before">
        <source>day before</source>
        <translation>day before</translation>
    </message>
    <message id="Default_Sync_Text">
        <source>Syncing…</source>
        <translation>Syncing…</translation>
    </message>
    <message id="Delete_Action">
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message id="Delete_Completed_Label">
        <source>Delete completed reminders after 30 days</source>
        <translation>Delete completed reminders after 30 days</translation>
    </message>
    <message id="Dock_Item_Title">
        <source>Tarn</source>
        <translation>Tarn</translation>
    </message>
    <message id="Dock_New_Reminder">
        <source>New Reminder</source>
        <translation>New Reminder</translation>
    </message>
    <message id="Done_Action">
        <source>Done</source>
        <translation>Done</translation>
    </message>
    <message id="Edit_Card_Title">
        <source>Edit Reminder</source>
        <translation>Edit Reminder</translation>
    </message>
    <message id="Edit_Clear_End_Date_Button_Tooltip">
        <source>Remove the end date</source>
        <translation>Remove the end date</translation>
    </message>
    <message id="Edit_Date_Button_Tooltip">
        <source>Alert settings</source>
        <translation>Alert settings</translation>
    </message>
    <message id="Edit_Date_Toggle_Tooltip">
        <source>Switch on or off</source>
        <translation>Switch on or off</translation>
    </message>
    <message id="Edit_DatePicker_Time_Tooltip">
        <source>Time</source>
        <translation>Time</translation>
    </message>
    <message id="Edit_DatePicker_Tooltip">
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message id="Edit_End_Date_Button_Tooltip">
        <source>Add an end date</source>
        <translation>Add an end date</translation>
    </message>
    <message id="Edit_EndDatePicker_Tooltip">
        <source>End date</source>
        <translation>End date</translation>
    </message>
    <message id="Edit_Repeat_Button_Tooltip">
        <source>Custom repeat</source>
        <translation>Custom repeat</translation>
    </message>
    <message id="Edit_Repeat_Selector_Tooltip">
        <source>Choose an option</source>
        <translation>Choose an option</translation>
    </message>
    <message id="Edit_Top_Card_Shortcut">
        <source>Edit the top card</source>
        <translation>Edit the top card</translation>
    </message>
    <message id="Enable_Action">
        <source>Allow</source>
        <translation>Allow</translation>
    </message>
    <message id="Errand_Emojis">
        <source>🛒|🥦|🥕|🍎|🥛|🍞|🥚</source>
        <translation>🛒|🥦|🥕|🍎|🥛|🍞|🥚</translation>
    </message>
    <message id="Errand_Strings">
        <source>groceries|grocery|supermarket|milk|bread|eggs|butter|cheese|vegetables|fruit</source>
        <translation>groceries|grocery|supermarket|milk|bread|eggs|butter|cheese|vegetables|fruit</translation>
    </message>
    <message id="Error_Sync_Text">
        <source>Sync failed</source>
        <translation>Sync failed</translation>
    </message>
    <message id="Error_Sync_Text_Connectivity">
        <source>No connection to iCloud</source>
        <translation>No connection to iCloud</translation>
    </message>
    <message id="Error_Sync_Text_Timeout">
        <source>Sync timed out</source>
        <translation>Sync timed out</translation>
    </message>
    <message id="Evening_Picker_Label">
        <source>Evening</source>
        <translation>Evening</translation>
    </message>
    <message id="Exit_Action_Shortcut">
        <source>Close or cancel</source>
        <translation>Close or cancel</translation>
    </message>
    <message id="Gym_Emojis">
        <source>🏋|💪|🏃|🚴|🏊|🧘|⚽|🎾</source>
        <translation>🏋|💪|🏃|🚴|🏊|🧘|⚽|🎾</translation>
    </message>
    <message id="Gym_Strings">
        <source>gym|workout|work out|exercise|run|running|jog|yoga|swim|training</source>
        <translation>gym|workout|work out|exercise|run|running|jog|yoga|swim|training</translation>
    </message>
    <message id="Haircut_Emojis">
        <source>💇|💈|✂</source>
        <translation>💇|💈|✂</translation>
    </message>
    <message id="Haircut_Strings">
        <source>haircut|hair|barber|hairdresser|salon</source>
        <translation>haircut|hair|barber|hairdresser|salon</translation>
    </message>
    <message id="HappyHour_Emojis">
        <source>🍺|🍻|🍷|🍸|🍹|🥂|🍾|🥃</source>
        <translation>🍺|🍻|🍷|🍸|🍹|🥂|🍾|🥃</translation>
    </message>
    <message id="HappyHour_Strings">
        <source>drinks|beer|beers|wine|cocktail|cocktails|happy hour|pub</source>
        <translation>drinks|beer|beers|wine|cocktail|cocktails|happy hour|pub</translation>
    </message>
    <message id="Hour_Setting_Format">
        <source>%d %@</source>
        <translation>%d %@</translation>
    </message>
    <message id="Hours_Plural_Before">
        <source>hours before</source>
        <translation>hours before</translation>
    </message>
    <message id="Hours_Singular_Before">
        <source>hour before</source>
        <translation>hour before</translation>
    </message>
    <message id="iCloud_Collaborator_Count_Format">
        <source>Shared with %ld people</source>
        <translation>Shared with %ld people</translation>
    </message>
    <message id="iCloud_Collaborator_Count_Format_Single">
        <source>Shared with %ld person</source>
        <translation>Shared with %ld person</translation>
    </message>
    <message id="iCloud_Invite_Button_Label">
        <source>Add People</source>
        <translation>Add People</translation>
    </message>
    <message id="iCloud_Leave_Sharing_Button_Label">
        <source>Leave Share</source>
        <translation>Leave Share</translation>
    </message>
    <message id="iCloud_Prompt_Message_Mac">
        <source>Sign in to iCloud to sync your reminders, then switch sync on again.</source>
        <translation>Sign in to iCloud to sync your reminders, then switch sync on again.</translation>
    </message>
    <message id="iCloud_Prompt_Title">
        <source>iCloud Account Needed</source>
        <translation>iCloud Account Needed</translation>
    </message>
    <message id="iCloud_Share_Error_Owner_Message">
        <source>You shared this reminder yourself, so it is already among your reminders.</source>
        <translation>You shared this reminder yourself, so it is already among your reminders.</translation>
    </message>
    <message id="iCloud_Share_Error_Title">
        <source>Can’t Open This Share</source>
        <translation>Can’t Open This Share</translation>
    </message>
    <message id="iCloud_Share_Prompt_Message_Mac">
        <source>Sign in to iCloud to accept a shared reminder.</source>
        <translation>Sign in to iCloud to accept a shared reminder.</translation>
    </message>
    <message id="iCloud_Share_Prompt_Title">
        <source>iCloud Account Needed</source>
        <translation>iCloud Account Needed</translation>
    </message>
    <message id="iCloud_Sharing_Contacts_Access_Subtitle">
        <source>Allow access to your contacts to find the people you invite.</source>
        <translation>Allow access to your contacts to find the people you invite.</translation>
    </message>
    <message id="iCloud_Sharing_Contacts_Access_Title">
        <source>Share with your contacts</source>
        <translation>Share with your contacts</translation>
    </message>
    <message id="iCloud_Sharing_Fetch_Error">
        <source>Sharing is not available</source>
        <translation>Sharing is not available</translation>
    </message>
    <message id="iCloud_Sharing_Fetch_Error_Button">
        <source>Try Again</source>
        <translation>Try Again</translation>
    </message>
    <message id="iCloud_Sharing_Fetch_Error_Subtitle">
        <source>Tarn could not load this share from iCloud. Try again in a moment.</source>
        <translation>Tarn could not load this share from iCloud. Try again in a moment.</translation>
    </message>
    <message id="iCloud_Sharing_iCloud_Required_Label">
        <source>iCloud</source>
        <translation>iCloud</translation>
    </message>
    <message id="iCloud_Sharing_iCloud_Required_Request_Button">
        <source>Turn On iCloud Sync</source>
        <translation>Turn On iCloud Sync</translation>
    </message>
    <message id="iCloud_Sharing_iCloud_Required_Subtitle">
        <source>Sharing a reminder needs iCloud sync. Switch it on to share.</source>
        <translation>Sharing a reminder needs iCloud sync. Switch it on to share.</translation>
    </message>
    <message id="iCloud_Sharing_iCloud_Required_Title">
        <source>iCloud sync is off</source>
        <translation>iCloud sync is off</translation>
    </message>
    <message id="iCloud_Sharing_Start_Label">
        <source>Share</source>
        <translation>Share</translation>
    </message>
    <message id="iCloud_Sharing_Start_Subtitle">
        <source>Invite people to see this reminder and complete it with you.</source>
        <translation>Invite people to see this reminder and complete it with you.</translation>
    </message>
    <message id="iCloud_Sharing_Status_Accepted">
        <source>Accepted</source>
        <translation>Accepted</translation>
    </message>
    <message id="iCloud_Sharing_Status_Owner">
        <source>Owner</source>
        <translation>Owner</translation>
    </message>
    <message id="iCloud_Sharing_Status_Pending">
        <source>Invited</source>
        <translation>Invited</translation>
    </message>
    <message id="iCloud_Sharing_Status_Removed">
        <source>Removed</source>
        <translation>Removed</translation>
    </message>
    <message id="iCloud_Sharing_Status_Unknown">
        <source>Unknown</source>
        <translation>Unknown</translation>
    </message>
    <message id="iCloud_Start_Sharing_Button_Label">
        <source>Start Sharing</source>
        <translation>Start Sharing</translation>
    </message>
    <message id="iCloud_Stop_Sharing_Button_Label">
        <source>Stop Sharing</source>
        <translation>Stop Sharing</translation>
    </message>
    <message id="Item_Count_Accessibility_Label">
        <source>%lu reminder</source>
        <translation>%lu reminder</translation>
    </message>
    <message id="Item_Count_Plural_Accessibility_Label">
        <source>%lu reminders</source>
        <translation>%lu reminders</translation>
    </message>
    <message id="Later_Today_String">
        <source>Later Today</source>
        <translation>Later Today</translation>
    </message>
    <message id="Laundry_Emojis">
        <source>🧺|👕|👚|🧦</source>
        <translation>🧺|👕|👚|🧦</translation>
    </message>
    <message id="Laundry_Strings">
        <source>laundry|washing|ironing|dry cleaning|clothes</source>
        <translation>laundry|washing|ironing|dry cleaning|clothes</translation>
    </message>
    <message id="Leisure_Emojis">
        <source>📚|📖|📕|🎨|🧩</source>
        <translation>📚|📖|📕|🎨|🧩</translation>
    </message>
    <message id="Leisure_Strings">
        <source>read|book|books|novel|library|magazine|relax</source>
        <translation>read|book|books|novel|library|magazine|relax</translation>
    </message>
    <message id="List_Button_Accessibility_Label">
        <source>List</source>
        <translation>List</translation>
    </message>
    <message id="List_Completed_Footer_Text">
        <source>Reminders completed more than 30 days ago are deleted.</source>
        <translation>Reminders completed more than 30 days ago are deleted.</translation>
    </message>
    <message id="List_Completed_Segment_Title">
        <source>Completed</source>
        <translation>Completed</translation>
    </message>
    <message id="List_Controller_Selection_Title">
        <source>%lu Selected</source>
        <translation>%lu Selected</translation>
    </message>
    <message id="List_Controller_Title">
        <source>Reminders</source>
        <translation>Reminders</translation>
    </message>
    <message id="List_Default_Section_Title">
        <source>Now</source>
        <translation>Now</translation>
    </message>
    <message id="List_Icon_Tooltip">
        <source>Show the list</source>
        <translation>Show the list</translation>
    </message>
    <message id="List_Location_Section_Title">
        <source>Places</source>
        <translation>Places</translation>
    </message>
    <message id="List_Toggle_Shortcut">
        <source>Switch between cards and list</source>
        <translation>Switch between cards and list</translation>
    </message>
    <message id="List_Upcoming_Segment_Title">
        <source>Upcoming</source>
        <translation>Upcoming</translation>
    </message>
    <message id="List_Zero_State">
        <source>Nothing here yet</source>
        <translation>Nothing here yet</translation>
    </message>
    <message id="Location_activation_arriving">
        <source>When I arrive</source>
        <translation>When I arrive</translation>
    </message>
    <message id="Location_activation_leaving">
        <source>When I leave</source>
        <translation>When I leave</translation>
    </message>
    <message id="Location_Arriving_Format">
        <source>Arriving at %@</source>
        <translation>Arriving at %@</translation>
    </message>
    <message id="Location_Leaving_Format">
        <source>Leaving %@</source>
        <translation>Leaving %@</translation>
    </message>
    <message id="Location_Data_Credit">
        <source>Places from GeoNames (CC BY 4.0)</source>
        <translation>Places from GeoNames (CC BY 4.0)</translation>
    </message>
    <message id="Location_selection_label">
        <source>Choose a place</source>
        <translation>Choose a place</translation>
    </message>
    <message id="Location_Zero_State_Button">
        <source>Allow Location Access</source>
        <translation>Allow Location Access</translation>
    </message>
    <message id="Location_Zero_State_Subtitle">
        <source>Allow Tarn to use your location, so that it can remind you when you arrive at a place or leave it.</source>
        <translation>Allow Tarn to use your location, so that it can remind you when you arrive at a place or leave it.</translation>
    </message>
    <message id="Location_Zero_State_Title">
        <source>Reminders for places</source>
        <translation>Reminders for places</translation>
    </message>
    <message id="LongTime_Format">
        <source>EEEdMMMy</source>
        <translation>EEEdMMMy</translation>
    </message>
    <message id="LongTime_Format_No_Time">
        <source>EEEdMMMy</source>
        <translation>EEEdMMMy</translation>
    </message>
    <message id="LongTime_Format_No_Year">
        <source>EEEdMMM</source>
        <translation>EEEdMMM</translation>
    </message>
    <message id="LongTime_Format_No_Year_No_Time">
        <source>EEEdMMM</source>
        <translation>EEEdMMM</translation>
    </message>
    <message id="LunchAndDinner_Emojis">
        <source>🍽|🍴|🍕|🍔|🍝|🍜|🍣|🥗|🌮|🥘</source>
        <translation>🍽|🍴|🍕|🍔|🍝|🍜|🍣|🥗|🌮|🥘</translation>
    </message>
    <message id="LunchAndDinner_Strings">
        <source>lunch|dinner|brunch|supper|breakfast|restaurant|meal</source>
        <translation>lunch|dinner|brunch|supper|breakfast|restaurant|meal</translation>
    </message>
    <message id="Mac_Custom_Repeat">
        <source>Custom…</source>
        <translation>Custom…</translation>
    </message>
    <message id="Mail_Emojis">
        <source>📬|📭|📮|📧|📨|📩|✉|📦</source>
        <translation>📬|📭|📮|📧|📨|📩|✉|📦</translation>
    </message>
    <message id="Mail_Strings">
        <source>mail|email|e-mail|letter|letters|post|parcel|parcels|package|packages|stamps</source>
        <translation>mail|email|e-mail|letter|letters|post|parcel|parcels|package|packages|stamps</translation>
    </message>
    <message id="Maintenance_Emojis">
        <source>🔧|🔨|🛠|🪛|🔩|🪚</source>
        <translation>🔧|🔨|🛠|🪛|🔩|🪚</translation>
    </message>
    <message id="Maintenance_Strings">
        <source>fix|repair|maintenance|plumber|electrician|mechanic|install</source>
        <translation>fix|repair|maintenance|plumber|electrician|mechanic|install</translation>
    </message>
    <message id="Media_Emojis">
        <source>📺|🎬|🎥|🎵|🎧|🎮|🍿</source>
        <translation>📺|🎬|🎥|🎵|🎧|🎮|🍿</translation>
    </message>
    <message id="Media_Strings">
        <source>movie|film|tv|show|series|music|podcast|album|concert|game</source>
        <translation>movie|film|tv|show|series|music|podcast|album|concert|game</translation>
    </message>
    <message id="Medical_Emojis">
        <source>💊|💉|🩺|🏥|🦷|🩹</source>
        <translation>💊|💉|🩺|🏥|🦷|🩹</translation>
    </message>
    <message id="Medical_Strings">
        <source>doctor|dentist|pharmacy|prescription|medicine|pill|pills|hospital|clinic|vaccine|checkup|check-up</source>
        <translation>doctor|dentist|pharmacy|prescription|medicine|pill|pills|hospital|clinic|vaccine|checkup|check-up</translation>
    </message>
    <message id="Meeting_Emojis">
        <source>📅|📆|🗓|💼|🤝</source>
        <translation>📅|📆|🗓|💼|🤝</translation>
    </message>
    <message id="Meeting_Strings">
        <source>meeting|meet|conference|appointment|interview|presentation</source>
        <translation>meeting|meet|conference|appointment|interview|presentation</translation>
    </message>
    <message id="Minutes_Plural_Before">
        <source>minutes before</source>
        <translation>minutes before</translation>
    </message>
    <message id="Minutes_Singular_Before">
        <source>minute before</source>
        <translation>minute before</translation>
    </message>
    <message id="Month_and_Day_String">
        <source>MMMM d</source>
        <translation>MMMM d</translation>
    </message>
    <message id="Month_and_Year_String">
        <source>MMMM yyyy</source>
        <translation>MMMM yyyy</translation>
    </message>
    <message id="Months_Plural">
        <source>months</source>
        <translation>months</translation>
    </message>
    <message id="Months_Singular">
        <source>month</source>
        <translation>month</translation>
    </message>
    <message id="Morning_Picker_Label">
        <source>Morning</source>
        <translation>Morning</translation>
    </message>
    <message id="Move_Incomplete_Checklist_Items_Top">
        <source>Move Open Items to the Top</source>
        <translation>Move Open Items to the Top</translation>
    </message>
    <message id="No_Thanks_Action">
        <source>No Thanks</source>
        <translation>No Thanks</translation>
    </message>
    <message id="Notes_Label_Accessibility_Label">
        <source>Notes</source>
        <translation>Notes</translation>
    </message>
    <message id="Now_Text">
        <source>now</source>
        <translation>now</translation>
    </message>
    <message id="Okay_Action">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="Open_Tarn_Preferences_Shortcut">
        <source>Open Preferences</source>
        <translation>Open Preferences</translation>
    </message>
    <message id="Options_Action">
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message id="Options_Button_Tooltip">
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message id="Options_Title">
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message id="Outdoor_Emojis">
        <source>🌳|🌲|⛺|🏕|🌻|🌷|🏞|⛰</source>
        <translation>🌳|🌲|⛺|🏕|🌻|🌷|🏞|⛰</translation>
    </message>
    <message id="Outdoor_Strings">
        <source>garden|gardening|plant|plants|hike|hiking|park|camping|mow|lawn|picnic</source>
        <translation>garden|gardening|plant|plants|hike|hiking|park|camping|mow|lawn|picnic</translation>
    </message>
    <message id="Party_Emojis">
        <source>🎉|🎊|🎂|🎈|🎁|🥳</source>
        <translation>🎉|🎊|🎂|🎈|🎁|🥳</translation>
    </message>
    <message id="Party_Strings">
        <source>party|birthday|celebration|celebrate|anniversary|wedding|gift|present</source>
        <translation>party|birthday|celebration|celebrate|anniversary|wedding|gift|present</translation>
    </message>
    <message id="Permissions_Label">
        <source>Permission</source>
        <translation>Permission</translation>
    </message>
    <message id="Pet_Emojis">
        <source>🐶|🐕|🐱|🐈|🐾|🐟|🐰|🐹</source>
        <translation>🐶|🐕|🐱|🐈|🐾|🐟|🐰|🐹</translation>
    </message>
    <message id="Pet_Strings">
        <source>dog|cat|pet|vet|puppy|kitten|litter</source>
        <translation>dog|cat|pet|vet|puppy|kitten|litter</translation>
    </message>
    <message id="Quit_Prompt">
        <source>While Tarn is closed, it cannot sync your reminders or alert you to changes from your other devices.</source>
        <translation>While Tarn is closed, it cannot sync your reminders or alert you to changes from your other devices.</translation>
    </message>
    <message id="Quit_Prompt_Main_Action">
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
    <message id="Quit_Prompt_Main_Subaction">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="Quit_Prompt_Suppression_Label">
        <source>Do not show this message again</source>
        <translation>Do not show this message again</translation>
    </message>
    <message id="Quit_Prompt_Title">
        <source>Quit Tarn?</source>
        <translation>Quit Tarn?</translation>
    </message>
    <message id="Recipe_Emojis">
        <source>🍳|🥣|🧁|🍰|🥧|🍪</source>
        <translation>🍳|🥣|🧁|🍰|🥧|🍪</translation>
    </message>
    <message id="Recipe_Strings">
        <source>recipe|cook|cooking|bake|baking|cake|cookies</source>
        <translation>recipe|cook|cooking|bake|baking|cake|cookies</translation>
    </message>
    <message id="Reminder_Completed_Format">
        <source>Completed %@</source>
        <translation>Completed %@</translation>
    </message>
    <message id="Reminder_Due_Format">
        <source>Due %@</source>
        <translation>Due %@</translation>
    </message>
    <message id="Reminder_Open_Ended">
        <source>Added %@</source>
        <translation>Added %@</translation>
    </message>
    <message id="Reminder_Snoozed_Label">
        <source>Snoozed</source>
        <translation>Snoozed</translation>
    </message>
    <message id="Remove_Completed_Checklist_Items">
        <source>Remove Ticked Items</source>
        <translation>Remove Ticked Items</translation>
    </message>
    <message id="Repeat_Daily">
        <source>Every Day</source>
        <translation>Every Day</translation>
    </message>
    <message id="Repeat_Monthly">
        <source>Every Month</source>
        <translation>Every Month</translation>
    </message>
    <message id="Repeat_None">
        <source>Never</source>
        <translation>Never</translation>
    </message>
    <message id="Repeat_Weekly">
        <source>Every Week</source>
        <translation>Every Week</translation>
    </message>
    <message id="Repeat_Yearly">
        <source>Every Year</source>
        <translation>Every Year</translation>
    </message>
    <message id="Save_Action">
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message id="Save_Reminder_Shortcut">
        <source>Save the reminder</source>
        <translation>Save the reminder</translation>
    </message>
    <message id="Search_Shortcut">
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message id="Settings_Button_Accessibility_Label">
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message id="Settings_Evening_Tooltip">
        <source>The hour for “This Evening”</source>
        <translation>The hour for “This Evening”</translation>
    </message>
    <message id="Settings_Icon_Tooltip">
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message id="Settings_Menu_Title">
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message id="Settings_Morning_Tooltip">
        <source>The hour for “Tomorrow” and “This Weekend”</source>
        <translation>The hour for “Tomorrow” and “This Weekend”</translation>
    </message>
    <message id="Settings_Snooze_Tooltip">
        <source>How far a snooze moves a reminder</source>
        <translation>How far a snooze moves a reminder</translation>
    </message>
    <message id="Share_Action">
        <source>Share…</source>
        <translation>Share…</translation>
    </message>
    <message id="Shared_Reminder_Added">
        <source>Shared reminder added</source>
        <translation>Shared reminder added</translation>
    </message>
    <message id="Shared_Reminder_In_Completed">
        <source>You’ll find it among your completed reminders.</source>
        <translation>You’ll find it among your completed reminders.</translation>
    </message>
    <message id="Shared_Reminder_In_Stack">
        <source>You’ll find it in your stack of cards.</source>
        <translation>You’ll find it in your stack of cards.</translation>
    </message>
    <message id="Shared_Reminder_In_Upcoming">
        <source>You’ll find it among your upcoming reminders.</source>
        <translation>You’ll find it among your upcoming reminders.</translation>
    </message>
    <message id="Share_Copy_Link_Action">
        <source>Copy Link</source>
        <translation>Copy Link</translation>
    </message>
    <message id="Share_Mail_Action">
        <source>Email Link…</source>
        <translation>Email Link…</translation>
    </message>
    <message id="Sharing_Card_Title">
        <source>Sharing</source>
        <translation>Sharing</translation>
    </message>
    <message id="Shopping_Emojis">
        <source>🛍|👗|👟|👠|💳</source>
        <translation>🛍|👗|👟|👠|💳</translation>
    </message>
    <message id="Shopping_Strings">
        <source>shop|shopping|buy|order|mall|store</source>
        <translation>shop|shopping|buy|order|mall|store</translation>
    </message>
    <message id="Short_Time_Integer_Date">
        <source>EEE, M/d/yyyy</source>
        <translation>EEE, M/d/yyyy</translation>
    </message>
    <message id="Shortcut_Keys_Alternatives">
        <source>%@ or %@</source>
        <translation>%@ or %@</translation>
    </message>
    <message id="Shortcut_name_label">
        <source>Action</source>
        <translation>Action</translation>
    </message>
    <message id="Shortcut_value_label">
        <source>Keys</source>
        <translation>Keys</translation>
    </message>
    <message id="Should_Fire_Notifications_Label">
        <source>Send a notification</source>
        <translation>Send a notification</translation>
    </message>
    <message id="Should_Nag_Notifications_Description">
        <source>Repeats the notification 10, 20 and 30 minutes after the alert.</source>
        <translation>Repeats the notification 10, 20 and 30 minutes after the alert.</translation>
    </message>
    <message id="Should_Nag_Notifications_Label">
        <source>Remind me again</source>
        <translation>Remind me again</translation>
    </message>
    <message id="Skip_Action">
        <source>Skip</source>
        <translation>Skip</translation>
    </message>
    <message id="Skip_Button_Accessibility_Label">
        <source>Skip reminder</source>
        <translation>Skip reminder</translation>
    </message>
    <message id="Skip_Top_Card_Shortcut">
        <source>Skip the top card</source>
        <translation>Skip the top card</translation>
    </message>
    <message id="Snooze_15_minutes">
        <source>15 Minutes</source>
        <translation>15 Minutes</translation>
    </message>
    <message id="Snooze_1_day">
        <source>1 Day</source>
        <translation>1 Day</translation>
    </message>
    <message id="Snooze_1_hour">
        <source>1 Hour</source>
        <translation>1 Hour</translation>
    </message>
    <message id="Snooze_Action">
        <source>Snooze</source>
        <translation>Snooze</translation>
    </message>
    <message id="Snooze_Button_Accessibility_Label">
        <source>Snooze reminder</source>
        <translation>Snooze reminder</translation>
    </message>
    <message id="Snooze_Card_Title">
        <source>Snooze</source>
        <translation>Snooze</translation>
    </message>
    <message id="Snooze_Duration_Label">
        <source>Snooze for</source>
        <translation>Snooze for</translation>
    </message>
    <message id="Snooze_Extra_Options_Description_Right_Click">
        <source>Right-click the snooze button for more choices.</source>
        <translation>Right-click the snooze button for more choices.</translation>
    </message>
    <message id="Snooze_Select_Date">
        <source>Pick a Date…</source>
        <translation>Pick a Date…</translation>
    </message>
    <message id="Snooze_Top_Card_Shortcut">
        <source>Snooze the top card</source>
        <translation>Snooze the top card</translation>
    </message>
    <message id="Snooze_Until_Tonight">
        <source>This Evening</source>
        <translation>This Evening</translation>
    </message>
    <message id="Stack_Icon_Tooltip">
        <source>Show your cards</source>
        <translation>Show your cards</translation>
    </message>
    <message id="Switch_Off_Accessibility_Value">
        <source>off</source>
        <translation>off</translation>
    </message>
    <message id="Switch_On_Accessibility_Value">
        <source>on</source>
        <translation>on</translation>
    </message>
    <message id="Switch_to_date_Label_Mac">
        <source>Remind on a Day</source>
        <translation>Remind on a Day</translation>
    </message>
    <message id="Switch_to_location_Label_Mac">
        <source>Remind at a Place</source>
        <translation>Remind at a Place</translation>
    </message>
    <message id="Sync_With_iCloud_Label">
        <source>Sync with iCloud</source>
        <translation>Sync with iCloud</translation>
    </message>
    <message id="Tarn_About_Label">
        <source>About Tarn</source>
        <translation>About Tarn</translation>
    </message>
    <message id="Tarn_Help_Support_Label">
        <source>Help and Support</source>
        <translation>Help and Support</translation>
    </message>
    <message id="Tarn_Keyboard_Shortcut_Description">
        <source>Work through your reminders without leaving the keyboard.</source>
        <translation>Work through your reminders without leaving the keyboard.</translation>
    </message>
    <message id="Tarn_KeyboardShortcuts_Title">
        <source>Keyboard Shortcuts</source>
        <translation>Keyboard Shortcuts</translation>
    </message>
    <message id="Tarn_Preferences_Defaults_Label">
        <source>Defaults</source>
        <translation>Defaults</translation>
    </message>
    <message id="Tarn_Preferences_Dock_Label">
        <source>Run in the system tray instead of the dock</source>
        <translation>Run in the system tray instead of the dock</translation>
    </message>
    <message id="Tarn_Preferences_General_Label">
        <source>General</source>
        <translation>General</translation>
    </message>
    <message id="Tarn_Preferences_General_Tooltip">
        <source>General settings</source>
        <translation>General settings</translation>
    </message>
    <message id="Tarn_Preferences_Label">
        <source>Preferences</source>
        <translation>Preferences</translation>
    </message>
    <message id="Tarn_Preferences_Menu_Label">
        <source>Preferences…</source>
        <translation>Preferences…</translation>
    </message>
    <message id="Tarn_Preferences_Startup_Label">
        <source>Start Tarn at login</source>
        <translation>Start Tarn at login</translation>
    </message>
    <message id="Tarn_Preferences_Tarn_Preferences_Defaults_Label_Tooltip">
        <source>Snooze and time-of-day defaults</source>
        <translation>Snooze and time-of-day defaults</translation>
    </message>
    <message id="Main_Menu_Application_Title">
        <source>Tarn</source>
        <translation>Tarn</translation>
    </message>
    <message id="Main_Menu_Show_Window_Label">
        <source>Tarn</source>
        <translation>Tarn</translation>
    </message>
    <message id="Main_Menu_File_Title">
        <source>File</source>
        <translation>File</translation>
    </message>
    <message id="Main_Menu_New_Reminder_Label">
        <source>New Reminder</source>
        <translation>New Reminder</translation>
    </message>
    <message id="Main_Menu_Save_Label">
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message id="Main_Menu_Close_Label">
        <source>Close Window</source>
        <translation>Close Window</translation>
    </message>
    <message id="Main_Menu_Edit_Title">
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
    <message id="Main_Menu_Undo_Label">
        <source>Undo</source>
        <translation>Undo</translation>
    </message>
    <message id="Main_Menu_Cards_Title">
        <source>Cards</source>
        <translation>Cards</translation>
    </message>
    <message id="Main_Menu_Edit_Top_Card_Label">
        <source>Edit Top Card</source>
        <translation>Edit Top Card</translation>
    </message>
    <message id="Main_Menu_Complete_Label">
        <source>Complete Top Card</source>
        <translation>Complete Top Card</translation>
    </message>
    <message id="Main_Menu_Skip_Label">
        <source>Skip Top Card</source>
        <translation>Skip Top Card</translation>
    </message>
    <message id="Main_Menu_Snooze_Label">
        <source>Snooze Top Card</source>
        <translation>Snooze Top Card</translation>
    </message>
    <message id="Main_Menu_Show_List_Label">
        <source>Switch Cards and List</source>
        <translation>Switch Cards and List</translation>
    </message>
    <message id="Main_Menu_Help_Title">
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message id="Tarn_Quit_label">
        <source>Quit Tarn</source>
        <translation>Quit Tarn</translation>
    </message>
    <message id="Texting_Emojis">
        <source>💬|🗨|📲</source>
        <translation>💬|🗨|📲</translation>
    </message>
    <message id="Texting_Strings">
        <source>text|message|sms|reply|chat</source>
        <translation>text|message|sms|reply|chat</translation>
    </message>
    <message id="Title_Label_Accessibility_Label">
        <source>Title</source>
        <translation>Title</translation>
    </message>
    <message id="Today_String_Format">
        <source>today at %@</source>
        <translation>today at %@</translation>
    </message>
    <message id="Tomorrow_String">
        <source>Tomorrow</source>
        <translation>Tomorrow</translation>
    </message>
    <message id="Tomorrow_String_Format">
        <source>tomorrow at %@</source>
        <translation>tomorrow at %@</translation>
    </message>
    <message id="Tour_Card_0_Action">
        <source>Get Started</source>
        <translation>Get Started</translation>
    </message>
    <message id="Tour_Card_0_Label">
        <source>Welcome</source>
        <translation>Welcome</translation>
    </message>
    <message id="Tour_Card_0_Subtitle_Mac">
        <source>Your reminders come up as a stack of cards. Deal with the top one, and the next is ready.</source>
        <translation>Your reminders come up as a stack of cards. Deal with the top one, and the next is ready.</translation>
    </message>
    <message id="Tour_Card_0_Title">
        <source>Meet Tarn</source>
        <translation>Meet Tarn</translation>
    </message>
    <message id="Tour_Card_1_Action">
        <source>Next</source>
        <translation>Next</translation>
    </message>
    <message id="Tour_Card_1_Label">
        <source>How it works</source>
        <translation>How it works</translation>
    </message>
    <message id="Tour_Card_1_Subtitle">
        <source>Complete a card, snooze it for later, or skip it to the back of the stack.</source>
        <translation>Complete a card, snooze it for later, or skip it to the back of the stack.</translation>
    </message>
    <message id="Tour_Card_1_Title">
        <source>One card at a time</source>
        <translation>One card at a time</translation>
    </message>
    <message id="Tour_Card_2_Action">
        <source>Next</source>
        <translation>Next</translation>
    </message>
    <message id="Tour_Card_2_Label">
        <source>Snooze</source>
        <translation>Snooze</translation>
    </message>
    <message id="Tour_Card_2_Subtitle">
        <source>A snoozed card comes back when you have time for it. Right-click the snooze button to choose when.</source>
        <translation>A snoozed card comes back when you have time for it. Right-click the snooze button to choose when.</translation>
    </message>
    <message id="Tour_Card_2_Title">
        <source>Not now? Later.</source>
        <translation>Not now? Later.</translation>
    </message>
    <message id="Tour_Card_3_Action">
        <source>Use iCloud</source>
        <translation>Use iCloud</translation>
    </message>
    <message id="Tour_Card_3_Label">
        <source>iCloud</source>
        <translation>iCloud</translation>
    </message>
    <message id="Tour_Card_3_Subtitle">
        <source>Sync your reminders with iCloud to have them wherever you are.</source>
        <translation>Sync your reminders with iCloud to have them wherever you are.</translation>
    </message>
    <message id="Tour_Card_3_Subtitle_Alt">
        <source>Sign in to iCloud to sync your reminders across your devices. You can switch sync on later in Preferences.</source>
        <translation>Sign in to iCloud to sync your reminders across your devices. You can switch sync on later in Preferences.</translation>
    </message>
    <message id="Tour_Card_3_Title">
        <source>On all your devices</source>
        <translation>On all your devices</translation>
    </message>
    <message id="Tour_Card_4_Action_alt">
        <source>Continue</source>
        <translation>Continue</translation>
    </message>
    <message id="Tour_Completed_Title">
        <source>You’re all set.</source>
        <translation>You’re all set.</translation>
    </message>
    <message id="Trash_Emojis">
        <source>🗑|🚮|♻</source>
        <translation>🗑|🚮|♻</translation>
    </message>
    <message id="Trash_Strings">
        <source>trash|garbage|rubbish|bin|bins|recycling|compost</source>
        <translation>trash|garbage|rubbish|bin|bins|recycling|compost</translation>
    </message>
    <message id="Travel_Emojis">
        <source>✈|🧳|🚆|🚗|🏨|🗺|🛫|🚢</source>
        <translation>✈|🧳|🚆|🚗|🏨|🗺|🛫|🚢</translation>
    </message>
    <message id="Travel_Strings">
        <source>flight|airport|travel|trip|hotel|pack|passport|train|vacation|holiday</source>
        <translation>flight|airport|travel|trip|hotel|pack|passport|train|vacation|holiday</translation>
    </message>
    <message id="Undo_Complete_Action">
        <source>Undo Complete</source>
        <translation>Undo Complete</translation>
    </message>
    <message id="Undo_Last_Action_Shortcut">
        <source>Undo the last action</source>
        <translation>Undo the last action</translation>
    </message>
    <message id="Undo_Snooze_Action">
        <source>Undo Snooze</source>
        <translation>Undo Snooze</translation>
    </message>
    <message id="UpAhead_10_Mins">
        <source>10 minutes before</source>
        <translation>10 minutes before</translation>
    </message>
    <message id="UpAhead_1_Day">
        <source>1 day before</source>
        <translation>1 day before</translation>
    </message>
    <message id="UpAhead_1_Hour">
        <source>1 hour before</source>
        <translation>1 hour before</translation>
    </message>
    <message id="UpAhead_30_Mins">
        <source>30 minutes before</source>
        <translation>30 minutes before</translation>
    </message>
    <message id="UpAhead_Default">
        <source>At the due time</source>
        <translation>At the due time</translation>
    </message>
    <message id="UpAhead_Label">
        <source>Alert</source>
        <translation>Alert</translation>
    </message>
    <message id="Use_Return_To_Save">
        <source>Press Return to save</source>
        <translation>Press Return to save</translation>
    </message>
    <message id="Use_Return_To_Save_Tooltip">
        <source>When on, Return saves the reminder you are editing.</source>
        <translation>When on, Return saves the reminder you are editing.</translation>
    </message>
    <message id="Weekday_String_Format">
        <source>%@ at %@</source>
        <translation>%@ at %@</translation>
    </message>
    <message id="Weeks_Plural">
        <source>weeks</source>
        <translation>weeks</translation>
    </message>
    <message id="Weeks_Plural_Before">
        <source>weeks before</source>
        <translation>weeks before</translation>
    </message>
    <message id="Weeks_Singular">
        <source>week</source>
        <translation>week</translation>
    </message>
    <message id="Weeks_Singular_Before">
        <source>week before</source>
        <translation>week before</translation>
    </message>
    <message id="Years_Plural">
        <source>years</source>
        <translation>years</translation>
    </message>
    <message id="Years_Singular">
        <source>year</source>
        <translation>year</translation>
    </message>
    <message id="Zero_State_Accessibility_Subtitle_Mac_Label">
        <source>Your stack is empty</source>
        <translation>Your stack is empty</translation>
    </message>
    <message id="Zero_State_Accessibility_Title_Label">
        <source>All done</source>
        <translation>All done</translation>
    </message>
    <message id="Zero_State_Label">
        <source>All done</source>
        <translation>All done</translation>
    </message>
    <message id="Zero_State_Mac_Subtitle">
        <source>Your stack is empty. Add a reminder with the + button.</source>
        <translation>Your stack is empty. Add a reminder with the + button.</translation>
    </message>
</context>
</TS>
