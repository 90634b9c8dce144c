<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name></name>
    <message id="Greeting">
        <source>Hello</source>
        <translation>Hello</translation>
    </message>
    <message id="Farewell">
        <source>Goodbye</source>
        <translation>Goodbye</translation>
    </message>
</context>
</TS>
