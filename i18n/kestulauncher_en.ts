<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="da_DK">
<context>
    <name>AboutWindow</name>
    <message>
        <source>Om Kestu Vezuzudi</source>
        <translation>About Kestu Vezuzudi</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
</context>
<context>
    <name>ActionArea</name>
    <message>
        <source>Kontrollerer og installerer …</source>
        <translation>Checking and installing …</translation>
    </message>
    <message>
        <source>Prøv igen</source>
        <translation>Try Again</translation>
    </message>
    <message>
        <source>Installér</source>
        <translation>Install</translation>
    </message>
    <message>
        <source>Åbn</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Opdater</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Kan fortsættes</source>
        <translation>Can be resumed</translation>
    </message>
    <message>
        <source>Luk</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Kan ikke installeres på denne computer</source>
        <translation>Cannot be installed on this computer</translation>
    </message>
    <message>
        <source>Vis opdateringen igen</source>
        <translation>Show the Update Again</translation>
    </message>
    <message>
        <source>Installerer …</source>
        <translation>Installing …</translation>
    </message>
</context>
<context>
    <name>AppGrid</name>
    <message>
        <source>Apps</source>
        <translation>Apps</translation>
    </message>
</context>
<context>
    <name>AppMenu</name>
    <message>
        <source>Mere</source>
        <translation>More</translation>
    </message>
    <message>
        <source>Mere om %1</source>
        <translation>More about %1</translation>
    </message>
    <message>
        <source>Om %1</source>
        <translation>About %1</translation>
    </message>
    <message>
        <source>Hjemmeside</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>Installér igen</source>
        <translation>Install Again</translation>
    </message>
    <message>
        <source>Fjern %1 …</source>
        <translation>Remove %1 …</translation>
    </message>
    <message>
        <source>Vis i mappe</source>
        <translation>Show in Folder</translation>
    </message>
    <message>
        <source>Spring denne version over</source>
        <translation>Skip This Version</translation>
    </message>
    <message>
        <source>Vis opdateringen igen</source>
        <translation>Show the Update Again</translation>
    </message>
    <message>
        <source>Gå tilbage til version %1</source>
        <translation>Go Back to Version %1</translation>
    </message>
</context>
<context>
    <name>AppSettings</name>
    <message>
        <source>Åbn Kestu Vezuzudi, når jeg logger ind</source>
        <translation>Open Kestu Vezuzudi when I log in</translation>
    </message>
    <message>
        <source>Søg selv efter opdateringer</source>
        <translation>Check for updates automatically</translation>
    </message>
    <message>
        <source>Når Kestu Vezuzudi åbner, og et par gange om dagen, mens den kører.</source>
        <translation>When Kestu Vezuzudi opens, and a few times a day while it runs.</translation>
    </message>
    <message>
        <source>Hent og installér opdateringer automatisk</source>
        <translation>Download and install updates automatically</translation>
    </message>
    <message>
        <source>En app, der er åben, opdateres først, når du selv beder om det.</source>
        <translation>An app that is open is only updated when you ask for it.</translation>
    </message>
    <message>
        <source>Giv besked, når en app har en opdatering</source>
        <translation>Notify me when an app has an update</translation>
    </message>
    <message>
        <source>Medtag betaversioner</source>
        <translation>Include beta versions</translation>
    </message>
    <message>
        <source>Tidlige udgaver, der kan have fejl.</source>
        <translation>Early versions that may have bugs.</translation>
    </message>
    <message>
        <source>Familiens rækkefølge</source>
        <translation>Family order</translation>
    </message>
    <message>
        <source>Navn</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Nyeste først</source>
        <translation>Newest first</translation>
    </message>
    <message>
        <source>Tilstand</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Følg systemet</source>
        <translation>Follow the system</translation>
    </message>
    <message>
        <source>Mørkt</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>Lyst</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>Bliv i statusområdet, når vinduet lukkes</source>
        <translation>Stay in the status area when the window closes</translation>
    </message>
    <message>
        <source>Behold den tidligere version</source>
        <translation>Keep the previous version</translation>
    </message>
    <message>
        <source>Så du kan gå tilbage, hvis en opdatering ikke virker for dig.</source>
        <translation>So you can go back if an update does not work for you.</translation>
    </message>
    <message>
        <source>Din administrator har valgt denne indstilling.</source>
        <translation>Your administrator has chosen this setting.</translation>
    </message>
</context>
<context>
    <name>AppTable</name>
    <message>
        <source>App</source>
        <translation>App</translation>
    </message>
    <message>
        <source>Tilstand</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Installeret</source>
        <translation>Installed</translation>
    </message>
    <message>
        <source>Nyeste</source>
        <translation>Latest</translation>
    </message>
    <message>
        <source>Udgivet</source>
        <translation>Released</translation>
    </message>
    <message>
        <source>Størrelse</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Sortér efter %1</source>
        <translation>Sort by %1</translation>
    </message>
    <message>
        <source>Apps</source>
        <translation>Apps</translation>
    </message>
</context>
<context>
    <name>Cancelled</name>
    <message>
        <source>Afbrudt.</source>
        <translation>Cancelled.</translation>
    </message>
</context>
<context>
    <name>CatalogError</name>
    <message>
        <source>Listen over apps kunne ikke læses.</source>
        <translation>The list of apps could not be read.</translation>
    </message>
    <message>
        <source>Listen er lavet til en nyere Kestu Vezuzudi. Opdater Kestu Vezuzudi først.</source>
        <translation>The list was made for a newer Kestu Vezuzudi. Update Kestu Vezuzudi first.</translation>
    </message>
    <message>
        <source>Adressen i listen kan ikke bruges: %1</source>
        <translation>The address in the list cannot be used: %1</translation>
    </message>
    <message>
        <source>Serveren svarede med fejl %1.</source>
        <translation>The server answered with error %1.</translation>
    </message>
    <message>
        <source>Listen er ældre end den, du har.</source>
        <translation>The list is older than the one you have.</translation>
    </message>
    <message>
        <source>Listen er udløbet.</source>
        <translation>The list has expired.</translation>
    </message>
    <message>
        <source>Listens signatur holder ikke.</source>
        <translation>The list’s signature does not hold.</translation>
    </message>
    <message>
        <source>Listen er ikke signeret, men det har den været før.</source>
        <translation>The list is not signed, but it has been before.</translation>
    </message>
    <message>
        <source>Adressen kan ikke bruges: %1</source>
        <translation>The address cannot be used: %1</translation>
    </message>
</context>
<context>
    <name>Checksum</name>
    <message>
        <source>SHA-256 kunne ikke beregnes.</source>
        <translation>The SHA-256 checksum could not be computed.</translation>
    </message>
</context>
<context>
    <name>DeltaError</name>
    <message>
        <source>Opdateringsfilen er beskadiget.</source>
        <translation>The update file is damaged.</translation>
    </message>
    <message>
        <source>Opdateringsfilen vil skrive uden for appen (&quot;%1&quot;).</source>
        <translation>The update file would write outside the app (&quot;%1&quot;).</translation>
    </message>
    <message>
        <source>Opdateringsfilen indeholder en henvisning, der peger ud af appen (%1).</source>
        <translation>The update file contains a link that points out of the app (%1).</translation>
    </message>
    <message>
        <source>Opdateringsfilen giver langt mere, end appen kan fylde.</source>
        <translation>The update file unpacks to far more than the app can take up.</translation>
    </message>
    <message>
        <source>Der er ikke plads nok på disken (%1).</source>
        <translation>There is not enough space on the disk (%1).</translation>
    </message>
    <message>
        <source>%1 i den installerede app kan ikke læses.</source>
        <translation>%1 in the installed app cannot be read.</translation>
    </message>
    <message>
        <source>Der kan ikke skrives i %1.</source>
        <translation>Cannot write to %1.</translation>
    </message>
    <message>
        <source>Opdateringsfilen giver ikke den nye version fil for fil (%1).</source>
        <translation>The update file does not give the new version file for file (%1).</translation>
    </message>
</context>
<context>
    <name>DesktopEntryError</name>
    <message>
        <source>Nøglen &quot;%1&quot; kan ikke stå i et menupunkt.</source>
        <translation>The key &quot;%1&quot; cannot appear in a menu entry.</translation>
    </message>
    <message>
        <source>Sprogkoden &quot;%1&quot; kan ikke stå i et menupunkt.</source>
        <translation>The language code &quot;%1&quot; cannot appear in a menu entry.</translation>
    </message>
    <message>
        <source>%1 er tom eller indeholder tegn, som et menupunkt ikke kan bære.</source>
        <translation>%1 is empty or holds characters a menu entry cannot carry.</translation>
    </message>
    <message>
        <source>%1 er for lang til et menupunkt.</source>
        <translation>%1 is too long for a menu entry.</translation>
    </message>
    <message>
        <source>Id&apos;et &quot;%1&quot; kan ikke bruges som navn på et menupunkt.</source>
        <translation>The id &quot;%1&quot; cannot name a menu entry.</translation>
    </message>
    <message>
        <source>%1 er ikke appen, menupunktet skulle starte.</source>
        <translation>%1 is not the app the menu entry was to start.</translation>
    </message>
    <message>
        <source>%1 har intet program, et menupunkt kan starte.</source>
        <translation>%1 has no program a menu entry can start.</translation>
    </message>
    <message>
        <source>Ikonet %1 kan ikke læses som et billede.</source>
        <translation>The icon %1 does not read as an image.</translation>
    </message>
    <message>
        <source>Menupunktet %1 er brugerens eget og røres ikke.</source>
        <translation>The menu entry %1 is the user&apos;s own and is left alone.</translation>
    </message>
    <message>
        <source>Menupunktet eller ikonet %1 kunne ikke ændres: %2</source>
        <translation>The menu entry or icon %1 could not be changed: %2</translation>
    </message>
    <message>
        <source>%1 er et symbolsk link. Menupunkter og ikoner skrives ikke gennem links.</source>
        <translation>%1 is a symbolic link. Menu entries and icons are not written through links.</translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Vis opdateringer</source>
        <translation>Show updates</translation>
    </message>
</context>
<context>
    <name>DetailSheet</name>
    <message>
        <source>Nyt i versionerne</source>
        <translation>What&apos;s new</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Beta</source>
        <translation>Beta</translation>
    </message>
    <message>
        <source>Luk</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Gå tilbage til version %1</source>
        <translation>Go Back to Version %1</translation>
    </message>
</context>
<context>
    <name>DetailView</name>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Nyeste version</source>
        <translation>Latest version</translation>
    </message>
    <message>
        <source>Størrelse</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Kræver</source>
        <translation>Requires</translation>
    </message>
    <message>
        <source>Udgiver</source>
        <translation>Publisher</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Support</translation>
    </message>
    <message>
        <source> og </source>
        <translation> and </translation>
    </message>
    <message>
        <source>På denne computer</source>
        <translation>On this computer</translation>
    </message>
    <message>
        <source>Linux %1 eller nyere</source>
        <translation>Linux %1 or later</translation>
    </message>
    <message>
        <source>Til computere med</source>
        <translation>For computers with</translation>
    </message>
    <message>
        <source>kræver et nyere system · Linux %1</source>
        <translation>needs a newer system · Linux %1</translation>
    </message>
    <message>
        <source>Opdatering</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>%1 som rettelse fra version %2</source>
        <translation>%1 as a patch from version %2</translation>
    </message>
</context>
<context>
    <name>EntryText</name>
    <message>
        <source>Kan installeres</source>
        <translation>Available</translation>
    </message>
    <message>
        <source>Kan snart hentes</source>
        <translation>Available soon</translation>
    </message>
    <message>
        <source>Kommer snart</source>
        <translation>Coming soon</translation>
    </message>
    <message>
        <source>Installeret · nyeste version</source>
        <translation>Installed · latest version</translation>
    </message>
    <message>
        <source>Installeret</source>
        <translation>Installed</translation>
    </message>
    <message>
        <source>Opdatering klar</source>
        <translation>Update ready</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Ikke udgivet endnu</source>
        <translation>Not released yet</translation>
    </message>
    <message>
        <source>Kræver Linux %1</source>
        <translation>Requires Linux %1</translation>
    </message>
    <message>
        <source>Version %1 springes over</source>
        <translation>Version %1 is skipped</translation>
    </message>
    <message>
        <source>Beta findes: slå betaversioner til i Indstillinger</source>
        <translation>A beta exists: turn on betas in Settings</translation>
    </message>
</context>
<context>
    <name>FileError</name>
    <message>
        <source>Filen %1 kunne ikke bruges: %2</source>
        <translation>The file %1 could not be used: %2</translation>
    </message>
</context>
<context>
    <name>Filter</name>
    <message>
        <source>Alle</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Installeret</source>
        <translation>Installed</translation>
    </message>
    <message>
        <source>Opdateringer</source>
        <translation>Updates</translation>
    </message>
    <message>
        <source>Ikke installeret</source>
        <translation>Not installed</translation>
    </message>
</context>
<context>
    <name>InstallError</name>
    <message>
        <source>Den hentede fil kunne ikke åbnes.</source>
        <translation>The downloaded file could not be opened.</translation>
    </message>
    <message>
        <source>Filen indeholder en anden app, end listen siger (%1).</source>
        <translation>The file contains a different app than the list says (%1).</translation>
    </message>
    <message>
        <source>Filen indeholder version %1, ikke %2.</source>
        <translation>The file contains version %1, not %2.</translation>
    </message>
    <message>
        <source>Appen er ændret efter signeringen. Den er ikke installeret.</source>
        <translation>The app was changed after it was signed. It has not been installed.</translation>
    </message>
    <message>
        <source>Der kan ikke skrives i %1.</source>
        <translation>Cannot write to %1.</translation>
    </message>
    <message>
        <source>Den hentede fil er ikke den, listen beskriver. Prøv igen.</source>
        <translation>The downloaded file is not the one the list describes. Try again.</translation>
    </message>
    <message>
        <source>Der var ingen app i den hentede fil.</source>
        <translation>There was no app in the downloaded file.</translation>
    </message>
    <message>
        <source>Appen er ikke signeret. Den er ikke installeret.</source>
        <translation>The app is not signed. It has not been installed.</translation>
    </message>
    <message>
        <source>Den hentede fil indeholder en henvisning, der peger ud af den (%1). Den er ikke installeret.</source>
        <translation>The downloaded file holds a link that points outside it (%1). The app has not been installed.</translation>
    </message>
    <message>
        <source>Listen giver appen et navn, der ikke kan bruges i et filnavn (&quot;%1&quot;). Den kan ikke installeres.</source>
        <translation>The list gives the app a name that cannot be used in a file name (&quot;%1&quot;). It cannot be installed.</translation>
    </message>
    <message>
        <source>%1 pakker sig ud til langt mere, end en app fylder. Den er ikke installeret.</source>
        <translation>%1 unpacks to far more than an app takes up. It has not been installed.</translation>
    </message>
    <message>
        <source>Der er ikke plads nok på disken til appen (%1). Gør plads, og prøv igen.</source>
        <translation>There is not enough space on the disk for the app (%1). Make room and try again.</translation>
    </message>
    <message>
        <source>Appen er ikke signeret af QuorelApps og notariseret. Den er ikke installeret.</source>
        <translation>The app is not signed by QuorelApps and notarised. It has not been installed.</translation>
    </message>
    <message>
        <source>%1 er et symbolsk link, ikke appen selv. Det følges og fjernes ikke, så appen er ikke installeret; flyt linket væk for at installere den.</source>
        <translation>%1 is a symbolic link, not the app itself. It is neither followed nor removed, so the app is not installed; move the link away to install it.</translation>
    </message>
</context>
<context>
    <name>ListArea</name>
    <message>
        <source>Henter listen over apps …</source>
        <translation>Fetching the list of apps …</translation>
    </message>
    <message>
        <source>Prøv igen</source>
        <translation>Try Again</translation>
    </message>
</context>
<context>
    <name>MainMenuBar</name>
    <message>
        <source>Om Kestu Vezuzudi</source>
        <translation>About Kestu Vezuzudi</translation>
    </message>
    <message>
        <source>Indstillinger …</source>
        <translation>Settings …</translation>
    </message>
    <message>
        <source>Afslut Kestu Vezuzudi</source>
        <translation>Quit Kestu Vezuzudi</translation>
    </message>
    <message>
        <source>Søg efter opdateringer</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>Opdater alle</source>
        <translation>Update all</translation>
    </message>
    <message>
        <source>Luk vindue</source>
        <translation>Close window</translation>
    </message>
    <message>
        <source>Kontakt support …</source>
        <translation>Contact support …</translation>
    </message>
    <message>
        <source>QuorelApps på nettet</source>
        <translation>QuorelApps on the web</translation>
    </message>
    <message>
        <source>Privatliv</source>
        <translation>Privacy</translation>
    </message>
    <message>
        <source>&amp;Arkiv</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Hjælp</source>
        <translation>&amp;Help</translation>
    </message>
</context>
<context>
    <name>MenuBarContent</name>
    <message>
        <source>Alle apps er opdateret</source>
        <translation>All apps are up to date</translation>
    </message>
    <message>
        <source>Opdater %1 til %2</source>
        <translation>Update %1 to %2</translation>
    </message>
    <message>
        <source>Søg efter opdateringer</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>Åbn Kestu Vezuzudi</source>
        <translation>Open Kestu Vezuzudi</translation>
    </message>
    <message>
        <source>Afslut Kestu Vezuzudi</source>
        <translation>Quit Kestu Vezuzudi</translation>
    </message>
</context>
<context>
    <name>OwnEntryError</name>
    <message>
        <source>%1 er ikke skrevet af Kestu Vezuzudi og bliver ikke ændret.</source>
        <translation>%1 was not written by Kestu Vezuzudi and is left unchanged.</translation>
    </message>
    <message>
        <source>Stien %1 kan ikke stå i en skrivebordsfil.</source>
        <translation>The path %1 cannot be written into a desktop entry.</translation>
    </message>
    <message>
        <source>%1 kan ikke skrives: %2</source>
        <translation>%1 cannot be written: %2</translation>
    </message>
    <message>
        <source>%1 er et symbolsk link. Kestu Vezuzudi skriver ikke gennem det.</source>
        <translation>%1 is a symbolic link. Kestu Vezuzudi does not write through it.</translation>
    </message>
</context>
<context>
    <name>ProgramModuleError</name>
    <message>
        <source>En del af Kestu Vezuzudi (%1) hører til en anden udgave. Installér Kestu Vezuzudi igen.</source>
        <translation>A component of Kestu Vezuzudi (%1) belongs to another version. Install Kestu Vezuzudi again.</translation>
    </message>
    <message>
        <source>En del af Kestu Vezuzudi (%1) kan ikke indlæses: %2. Installér Kestu Vezuzudi igen.</source>
        <translation>A component of Kestu Vezuzudi (%1) cannot be loaded: %2. Install Kestu Vezuzudi again.</translation>
    </message>
</context>
<context>
    <name>ProgressBlock</name>
    <message>
        <source>Afbryd</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>PublisherRow</name>
    <message>
        <source>Udgiver af Kestu-apperne · %1</source>
        <translation>Publisher of the Kestu apps · %1</translation>
    </message>
    <message>
        <source>Hjemmeside</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>Kontakt support …</source>
        <translation>Contact support …</translation>
    </message>
    <message>
        <source>Privatliv</source>
        <translation>Privacy</translation>
    </message>
</context>
<context>
    <name>RootView</name>
    <message>
        <source>Indstillinger</source>
        <translation>Settings</translation>
    </message>
</context>
<context>
    <name>SearchBox</name>
    <message>
        <source>Søg i apps</source>
        <translation>Search apps</translation>
    </message>
    <message>
        <source>Ryd søgningen</source>
        <translation>Clear the search</translation>
    </message>
</context>
<context>
    <name>SettingsSheet</name>
    <message>
        <source>Indstillinger</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Sprog</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Opdateringer</source>
        <translation>Updates</translation>
    </message>
    <message>
        <source>Søg selv efter opdateringer</source>
        <translation>Check for updates automatically</translation>
    </message>
    <message>
        <source>Når Kestu Vezuzudi åbner, og et par gange om dagen, mens den kører.</source>
        <translation>When Kestu Vezuzudi opens, and a few times a day while it runs.</translation>
    </message>
    <message>
        <source>Hent og installér opdateringer automatisk</source>
        <translation>Download and install updates automatically</translation>
    </message>
    <message>
        <source>En app, der er åben, opdateres først, når du selv beder om det.</source>
        <translation>An app that is open is only updated when you ask for it.</translation>
    </message>
    <message>
        <source>Giv besked, når en app har en opdatering</source>
        <translation>Notify me when an app has an update</translation>
    </message>
    <message>
        <source>Medtag betaversioner</source>
        <translation>Include beta versions</translation>
    </message>
    <message>
        <source>Tidlige udgaver, der kan have fejl.</source>
        <translation>Early versions that may have bugs.</translation>
    </message>
    <message>
        <source>I baggrunden</source>
        <translation>In the background</translation>
    </message>
    <message>
        <source>Åbn Kestu Vezuzudi, når jeg logger ind</source>
        <translation>Open Kestu Vezuzudi when I log in</translation>
    </message>
    <message>
        <source>Om</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Udseende</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>Følg systemet</source>
        <translation>Follow the system</translation>
    </message>
    <message>
        <source>Mørkt</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>Lyst</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>Afslut Kestu Vezuzudi</source>
        <translation>Quit Kestu Vezuzudi</translation>
    </message>
    <message>
        <source>Færdig</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Bliv i statusområdet, når vinduet lukkes</source>
        <translation>Stay in the status area when the window closes</translation>
    </message>
    <message>
        <source>Behold den tidligere version</source>
        <translation>Keep the previous version</translation>
    </message>
    <message>
        <source>Så du kan gå tilbage, hvis en opdatering ikke virker for dig.</source>
        <translation>So you can go back if an update does not work for you.</translation>
    </message>
    <message>
        <source>Ryd</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Fjern de tidligere versioner</source>
        <translation>Remove the previous versions</translation>
    </message>
    <message>
        <source>Tidligere versioner</source>
        <translation>Previous versions</translation>
    </message>
    <message>
        <source>Katalog</source>
        <translation>Catalog</translation>
    </message>
</context>
<context>
    <name>SigningError</name>
    <message>
        <source>%1 er ikke en app-pakke.</source>
        <translation>%1 is not an app bundle.</translation>
    </message>
    <message>
        <source>App-pakken %1 har intet CFBundleIdentifier i Info.plist.</source>
        <translation>The app bundle %1 has no CFBundleIdentifier in Info.plist.</translation>
    </message>
    <message>
        <source>Linket %1 peger ud af app-pakken.</source>
        <translation>The link %1 points out of the app bundle.</translation>
    </message>
    <message>
        <source>%1 er hverken en fil, en mappe eller et link.</source>
        <translation>%1 is neither a file, a folder nor a link.</translation>
    </message>
    <message>
        <source>App-pakken %1 er ikke signeret endnu.</source>
        <translation>The app bundle %1 is not signed yet.</translation>
    </message>
    <message>
        <source>Nøglen i %1 kan ikke læses.</source>
        <translation>The key in %1 cannot be read.</translation>
    </message>
    <message>
        <source>Certifikaterne i %1 kan ikke læses.</source>
        <translation>The certificates in %1 cannot be read.</translation>
    </message>
    <message>
        <source>Nøglen passer ikke til certifikatet i %1.</source>
        <translation>The key does not match the certificate in %1.</translation>
    </message>
    <message>
        <source>Signeringen mislykkedes: %1</source>
        <translation>Signing failed: %1</translation>
    </message>
    <message>
        <source>Nøglen i %1 er krypteret. Giv nøglekoden i en fil med -nøglekode &lt;fil&gt; eller i miljøvariablen KESTU_NOEGLEKODE.</source>
        <translation>The key in %1 is encrypted. Give its passphrase in a file with -nøglekode &lt;fil&gt; or in the environment variable KESTU_NOEGLEKODE.</translation>
    </message>
    <message>
        <source>Nøglekoden åbner ikke nøglen i %1.</source>
        <translation>The passphrase does not open the key in %1.</translation>
    </message>
</context>
<context>
    <name>SortMenu</name>
    <message>
        <source>Sortér efter</source>
        <translation>Sort by</translation>
    </message>
</context>
<context>
    <name>TopBar</name>
    <message>
        <source>Vis som gitter</source>
        <translation>Show as grid</translation>
    </message>
    <message>
        <source>Vis som tabel</source>
        <translation>Show as table</translation>
    </message>
    <message>
        <source>Søg efter opdateringer</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>Indstillinger</source>
        <translation>Settings</translation>
    </message>
</context>
<context>
    <name>TransferError</name>
    <message>
        <source>Serveren svarer for langsomt. Prøv igen senere.</source>
        <translation>The server is answering too slowly. Try again later.</translation>
    </message>
    <message>
        <source>Serverens certifikat holder ikke, så forbindelsen er ikke sikker.</source>
        <translation>The server&apos;s certificate does not hold, so the connection is not secure.</translation>
    </message>
    <message>
        <source>Serverens navn kunne ikke findes. Tjek forbindelsen til internettet.</source>
        <translation>The server&apos;s name could not be found. Check your connection to the internet.</translation>
    </message>
    <message>
        <source>Der er ingen forbindelse til serveren. Tjek forbindelsen til internettet.</source>
        <translation>There is no connection to the server. Check your connection to the internet.</translation>
    </message>
    <message>
        <source>Forbindelsen til serveren blev afbrudt. Prøv igen.</source>
        <translation>The connection to the server was cut. Try again.</translation>
    </message>
    <message>
        <source>Serveren sender videre til en adresse, der ikke kan bruges.</source>
        <translation>The server sends on to an address that cannot be used.</translation>
    </message>
    <message>
        <source>Svaret fra serveren er for stort.</source>
        <translation>The server&apos;s answer is too large.</translation>
    </message>
    <message>
        <source>Det hentede kunne ikke gemmes.</source>
        <translation>What was downloaded could not be saved.</translation>
    </message>
    <message>
        <source>Overførslen fra serveren mislykkedes. Prøv igen.</source>
        <translation>The transfer from the server failed. Try again.</translation>
    </message>
    <message>
        <source>Proxyen %1 kunne ikke findes. Tjek proxyindstillingerne.</source>
        <translation>The proxy %1 could not be found. Check the proxy settings.</translation>
    </message>
    <message>
        <source>Proxyen %1 kræver et login, som Kestu Vezuzudi ikke har.</source>
        <translation>The proxy %1 requires a login that Kestu Vezuzudi does not have.</translation>
    </message>
    <message>
        <source>Proxyen %1 afviste forbindelsen til serveren (svar %2).</source>
        <translation>The proxy %1 refused the connection to the server (answer %2).</translation>
    </message>
    <message>
        <source>Proxyen %1 svarede ikke. Tjek proxyindstillingerne.</source>
        <translation>The proxy %1 did not answer. Check the proxy settings.</translation>
    </message>
    <message>
        <source>Proxyen kunne ikke findes. Tjek proxyindstillingerne.</source>
        <translation>The proxy could not be found. Check the proxy settings.</translation>
    </message>
</context>
<context>
    <name>Udgiver</name>
    <message>
        <source>Hent Kestu-apps, og hold dem opdateret.</source>
        <translation>Get Kestu apps, and keep them up to date.</translation>
    </message>
    <message>
        <source>Udgivet af %1</source>
        <translation>Published by %1</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>Privatliv</source>
        <translation>Privacy</translation>
    </message>
</context>
<context>
    <name>VezuzudiUpdateBar</name>
    <message>
        <source>Opdater og genstart</source>
        <translation>Update and Restart</translation>
    </message>
</context>
<context>
    <name>WindowApplication</name>
    <message>
        <source>Kestu Vezuzudi kan ikke sikre, at den kun kører én gang: %1 kan ikke bruges.</source>
        <translation>Kestu Vezuzudi cannot make sure that it runs only once: %1 cannot be used.</translation>
    </message>
</context>
<context>
    <name>kestu::AppModel</name>
    <message>
        <source>Søger efter opdateringer …</source>
        <translation>Checking for updates …</translation>
    </message>
    <message>
        <source>Ikke tjekket endnu</source>
        <translation>Not checked yet</translation>
    </message>
    <message>
        <source>Tjekket lige nu</source>
        <translation>Checked just now</translation>
    </message>
    <message>
        <source>Tjekket %1 min. siden</source>
        <translation>Checked %1 min. ago</translation>
    </message>
    <message>
        <source>Tjekket %1 t. siden</source>
        <translation>Checked %1 h ago</translation>
    </message>
    <message>
        <source>Tjekket %1</source>
        <translation>Checked %1</translation>
    </message>
    <message>
        <source>%1 er stadig åben. Luk den, og prøv igen.</source>
        <translation>%1 is still open. Quit it and try again.</translation>
    </message>
    <message>
        <source>%1 er åben. Luk den, og prøv igen.</source>
        <translation>%1 is open. Quit it and try again.</translation>
    </message>
    <message>
        <source>%1 kunne ikke lægges i papirkurven.</source>
        <translation>%1 could not be moved to the trash.</translation>
    </message>
    <message>
        <source>%1 %2 er klar</source>
        <translation>%1 %2 is ready</translation>
    </message>
    <message>
        <source>%1 opdateringer er klar</source>
        <translation>%1 updates are ready</translation>
    </message>
    <message>
        <source>%1 kunne ikke åbnes.</source>
        <translation>%1 could not be opened.</translation>
    </message>
    <message>
        <source>%1 kunne ikke vises, for ingen filhåndtering svarede.</source>
        <translation>%1 could not be shown, because no file manager answered.</translation>
    </message>
    <message>
        <source>%1 og %2</source>
        <translation>%1 and %2</translation>
    </message>
    <message>
        <source>Tidligere versioner fylder %1</source>
        <translation>Previous versions take up %1</translation>
    </message>
    <message>
        <source>Den gemte version %1 af %2 findes ikke længere.</source>
        <translation>The kept version %1 of %2 no longer exists.</translation>
    </message>
    <message>
        <source>Den gemte version %1 af %2 er ikke længere intakt og er fjernet.</source>
        <translation>The kept version %1 of %2 is no longer intact and has been removed.</translation>
    </message>
    <message>
        <source>Ingen forbindelse til nettet – der søges, så snart den er tilbage</source>
        <translation>No network connection – checks as soon as it is back</translation>
    </message>
    <message>
        <source>Ingen forbindelse til nettet</source>
        <translation>No network connection</translation>
    </message>
    <message>
        <source>Forbindelsen afregnes efter forbrug, så opdateringer hentes ikke automatisk nu. Du får besked i stedet.</source>
        <translation>The connection is metered, so updates are not downloaded automatically now. You are notified instead.</translation>
    </message>
    <message>
        <source>En app er opdateret</source>
        <translation>An app was updated</translation>
    </message>
    <message>
        <source>%1 apps er opdateret</source>
        <translation>%1 apps were updated</translation>
    </message>
    <message>
        <source>%1 er opdateret.</source>
        <comment>one app</comment>
        <translation>%1 has been updated.</translation>
    </message>
    <message>
        <source>%1 er opdateret.</source>
        <comment>several apps</comment>
        <translation>%1 have been updated.</translation>
    </message>
    <message>
        <source>En opdatering venter</source>
        <translation>An update is waiting</translation>
    </message>
    <message>
        <source>%1 opdateringer venter</source>
        <translation>%1 updates are waiting</translation>
    </message>
    <message>
        <source>%1 venter på at blive lukket, før den kan opdateres.</source>
        <translation>%1 is waiting to be closed before it can be updated.</translation>
    </message>
    <message>
        <source>%1 venter på at blive lukket, før de kan opdateres.</source>
        <translation>%1 are waiting to be closed before they can be updated.</translation>
    </message>
    <message>
        <source>Åbn Kestu Vezuzudi for at opdatere.</source>
        <translation>Open Kestu Vezuzudi to update.</translation>
    </message>
    <message>
        <source>Opdater alle</source>
        <translation>Update all</translation>
    </message>
</context>
<context>
    <name>kestu::Texts</name>
    <message>
        <source>Henter … %1 %</source>
        <translation>Downloading … %1 %</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>Henter %1 %</source>
        <translation>Fetching %1 %</translation>
    </message>
</context>
<context>
    <name>kestu::WindowState</name>
    <message>
        <source>Ingen apps passer på “%1”</source>
        <translation>No apps match “%1”</translation>
    </message>
    <message>
        <source>Ingen apps i listen</source>
        <translation>No apps in the list</translation>
    </message>
    <message>
        <source>Ingen Kestu-apps er installeret endnu</source>
        <translation>No Kestu apps are installed yet</translation>
    </message>
    <message>
        <source>Alt er opdateret</source>
        <translation>Everything is up to date</translation>
    </message>
    <message>
        <source>Alle Kestu-apps er installeret</source>
        <translation>All Kestu apps are installed</translation>
    </message>
    <message>
        <source>Installerer til %1</source>
        <translation>Installing to %1</translation>
    </message>
    <message>
        <source>Opdater alle (%1)</source>
        <translation>Update All (%1)</translation>
    </message>
    <message>
        <source>Kestu Vezuzudi %1 er klar.</source>
        <translation>Kestu Vezuzudi %1 is ready.</translation>
    </message>
    <message>
        <source>%1 er åben</source>
        <translation>%1 is open</translation>
    </message>
    <message>
        <source>Vil du fjerne %1?</source>
        <translation>Do you want to remove %1?</translation>
    </message>
    <message>
        <source>Appen lukkes, opdateres og åbnes igen. Gem dit arbejde først.</source>
        <translation>The app will quit, update and open again. Save your work first.</translation>
    </message>
    <message>
        <source>Appen lægges i papirkurven. Dine egne filer og indstillinger bliver liggende.</source>
        <translation>The app is moved to the trash. Your own files and settings stay where they are.</translation>
    </message>
    <message>
        <source>Luk og opdater</source>
        <translation>Quit and Update</translation>
    </message>
    <message>
        <source>Læg i papirkurven</source>
        <translation>Move to Trash</translation>
    </message>
    <message>
        <source>Ikke nu</source>
        <translation>Not Now</translation>
    </message>
    <message>
        <source>Annuller</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>%1 er åben lige nu. Luk den først, ellers kan den ikke lægges i papirkurven.</source>
        <translation>%1 is open right now. Quit it first, or it cannot be moved to the trash.</translation>
    </message>
    <message>
        <source>Gå tilbage til version %1 af %2?</source>
        <translation>Go back to version %1 of %2?</translation>
    </message>
    <message>
        <source>%1 lukkes først. Gem dit arbejde.</source>
        <translation>%1 is quit first. Save your work.</translation>
    </message>
    <message>
        <source>Gå tilbage</source>
        <translation>Go Back</translation>
    </message>
    <message>
        <source>Annullér</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Den gemte version %1 kommer i stedet for version %2. Version %2 gemmes, så du kan gå frem igen, og springes over ved opdateringer.</source>
        <translation>The kept version %1 takes the place of version %2. Version %2 is kept so you can go forward again, and is skipped by updates.</translation>
    </message>
    <message>
        <source>Viser listen hentet %1.</source>
        <translation>Showing the list fetched %1.</translation>
    </message>
    <message>
        <source>Viser den sidst hentede liste.</source>
        <translation>Showing the last list fetched.</translation>
    </message>
    <message>
        <source>Listen over apps kunne ikke bruges</source>
        <translation>The list of apps could not be used</translation>
    </message>
    <message>
        <source>Listen over apps kunne ikke hentes</source>
        <translation>The list of apps could not be fetched</translation>
    </message>
    <message>
        <source>Vil du fjerne de tidligere versioner?</source>
        <translation>Do you want to remove the previous versions?</translation>
    </message>
    <message>
        <source>Vil du ikke længere beholde den tidligere version?</source>
        <translation>Stop keeping the previous version?</translation>
    </message>
    <message>
        <source>Genstart alligevel?</source>
        <translation>Restart anyway?</translation>
    </message>
    <message>
        <source>Afslut alligevel?</source>
        <translation>Quit anyway?</translation>
    </message>
    <message>
        <source>Fjern</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Slå fra og fjern</source>
        <translation>Turn Off and Remove</translation>
    </message>
    <message>
        <source>Genstart</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>Afslut</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <comment>app name and version</comment>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>De gemte versioner slettes.</source>
        <translation>The kept versions are deleted.</translation>
    </message>
    <message>
        <source>De gemte versioner slettes, og der bliver %1 ledigt.</source>
        <translation>The kept versions are deleted, freeing %1.</translation>
    </message>
    <message>
        <source>%1 slettes.</source>
        <translation>%1 will be deleted.</translation>
    </message>
    <message>
        <source>%1 slettes, og der bliver %2 ledigt.</source>
        <translation>%1 will be deleted, freeing %2.</translation>
    </message>
    <message>
        <source>Derefter kan du ikke gå tilbage til dem med »Gå tilbage«.</source>
        <translation>After that you cannot return to them with “Go Back”.</translation>
    </message>
    <message>
        <source>Fremover beholdes den tidligere version ikke, når en app opdateres.</source>
        <translation>From now on, the previous version is not kept when an app is updated.</translation>
    </message>
    <message>
        <source>Opdateringen af %1 er i gang.</source>
        <translation>%1 is being updated.</translation>
    </message>
    <message>
        <source>Installationen af %1 er i gang.</source>
        <translation>%1 is being installed.</translation>
    </message>
    <message>
        <source>Den stopper, hvis Kestu Vezuzudi genstarter nu.</source>
        <translation>It stops if Kestu Vezuzudi restarts now.</translation>
    </message>
    <message>
        <source>Den stopper, hvis du afslutter Kestu Vezuzudi nu.</source>
        <translation>It stops if you quit Kestu Vezuzudi now.</translation>
    </message>
    <message>
        <source>%1 bliver installeret lige nu.</source>
        <translation>%1 are being installed right now.</translation>
    </message>
    <message>
        <source>De stopper, hvis Kestu Vezuzudi genstarter nu.</source>
        <translation>They stop if Kestu Vezuzudi restarts now.</translation>
    </message>
    <message>
        <source>De stopper, hvis du afslutter Kestu Vezuzudi nu.</source>
        <translation>They stop if you quit Kestu Vezuzudi now.</translation>
    </message>
    <message>
        <source>Ingen forbindelse til nettet</source>
        <translation>No network connection</translation>
    </message>
</context>
</TS>
