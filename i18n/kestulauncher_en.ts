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
</TS>
