@echo off
rem ERRLEVEL.BAT - runs TABSCAN and LINEPICK and tells from ERRORLEVEL how each run ended.
rem Usage: ERRLEVEL name     (MV and LINEPICK are set beforehand)
rem The programs are taken from the folder of this batch file; TABSCAN writes its
rem files into the current folder. IF ERRORLEVEL n holds for status n and every
rem higher one, so test from the top down.
setlocal

"%~dp0tabscan.exe"
if errorlevel 10 goto tab_other
if errorlevel 9 goto tab_usage
if errorlevel 8 goto tab_input
if errorlevel 6 goto tab_report
if errorlevel 1 goto tab_stdout
if not errorlevel 0 goto tab_other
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
:tab_other
echo TABSCAN ended with status %errorlevel%, which it never gives: it was stopped.

:search
if "%~1"=="" goto end
"%~dp0linepick.exe" %1
if errorlevel 10 goto pick_other
if errorlevel 9 goto pick_usage
if errorlevel 2 goto pick_damaged
if errorlevel 1 goto pick_stdout
if not errorlevel 0 goto pick_other
echo LINEPICK searched the list (or reported that it cannot open it).
goto end
:pick_usage
echo LINEPICK showed its usage screen.
goto end
:pick_damaged
echo linepick.exe fails its integrity check: unzip it again from the package.
goto end
:pick_stdout
echo LINEPICK could not write its standard output.
goto end
:pick_other
echo LINEPICK ended with status %errorlevel%, which it never gives: it was stopped.
:end
