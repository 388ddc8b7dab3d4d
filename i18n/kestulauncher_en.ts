<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="da_DK">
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
</context>
<context>
    <name>Checksum</name>
    <message>
        <source>SHA-256 kunne ikke beregnes.</source>
        <translation>The SHA-256 checksum could not be computed.</translation>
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
    <name>Snapshots</name>
    <message>
        <source>FEJL: denne tilstand findes ikke i denne udgave.</source>
        <translation>ERROR: this mode is not part of this version.</translation>
    </message>
</context>
<context>
    <name>TransferError</name>
    <message>
        <source>Serveren svarede ikke i tide: %1</source>
        <translation>The server did not answer in time: %1</translation>
    </message>
    <message>
        <source>Den sikre forbindelse til serveren mislykkedes: %1</source>
        <translation>The secure connection to the server failed: %1</translation>
    </message>
    <message>
        <source>Serveren kunne ikke findes: %1</source>
        <translation>The server could not be found: %1</translation>
    </message>
    <message>
        <source>Forbindelsen mislykkedes: %1</source>
        <translation>The connection failed: %1</translation>
    </message>
    <message>
        <source>Adressen kan ikke hentes: %1</source>
        <translation>The address cannot be fetched: %1</translation>
    </message>
    <message>
        <source>Svaret fra serveren er for stort: %1</source>
        <translation>The server's answer is too large: %1</translation>
    </message>
    <message>
        <source>De hentede data kunne ikke gemmes: %1</source>
        <translation>The downloaded data could not be saved: %1</translation>
    </message>
    <message>
        <source>Overførslen mislykkedes: %1</source>
        <translation>The transfer failed: %1</translation>
    </message>
</context>
</TS>
