<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>Localizable</name>
    <message>
        <source>IDS_AppLanguage</source>
        <translation>japanese</translation>
    </message>
    <message>
        <source>IDS_RESOURCE_LANG_ID</source>
        <translation>ja</translation>
    </message>
</context>
</TS>
