@echo off
rem ERRLEVEL.BAT - runs TABSCAN and LINEPICK and tells from ERRORLEVEL how each run ended.
rem Usage: ERRLEVEL name     (MV and LINEPICK are set beforehand, e.g. in AUTOEXEC.BAT)
rem IF ERRORLEVEL n holds for status n and every higher one, so test from the top down.
rem 240 and 246 come from the DOS start-up (divide error, invalid opcode), 255 means
rem that DOS gave too little memory; the tools themselves never end with them.

TABSCAN
if errorlevel 240 goto tab_crash
if errorlevel 9 goto tab_usage
if errorlevel 8 goto tab_input
if errorlevel 6 goto tab_report
if errorlevel 1 goto tab_stdout
echo TABSCAN wrote the host report and LM.NEW.
goto search
:tab_usage
echo TABSCAN showed its usage screen.
goto search
:tab_input
echo TABSCAN failed: MV is not set, NETDIR.TAB cannot be read or is corrupted,
echo or LM.NEW cannot be written.
goto search
:tab_report
echo TABSCAN could not create or write the host report file. LM.NEW is empty
echo when the report file could not be created, and holds the users read up to
echo the failure when it could not be written.
goto search
:tab_stdout
echo TABSCAN could not write its standard output; the report and LM.NEW are whole.
goto search
:tab_crash
echo TABSCAN stopped on a processor fault or for lack of memory.

:search
if "%1"=="" goto end
LINEPICK %1
if errorlevel 240 goto pick_crash
if errorlevel 9 goto pick_usage
if errorlevel 2 goto pick_damaged
if errorlevel 1 goto pick_stdout
echo LINEPICK searched the list (or reported that it cannot open it).
goto end
:pick_usage
echo LINEPICK showed its usage screen.
goto end
:pick_damaged
echo LINEPICK.COM fails its integrity check: restore it from the release disk.
goto end
:pick_stdout
echo LINEPICK could not write its standard output.
goto end
:pick_crash
echo LINEPICK stopped on a processor fault or for lack of memory.
:end
