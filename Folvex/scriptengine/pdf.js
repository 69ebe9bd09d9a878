// The library of form functions that documents' field scripts call: numbers, percentages, dates,
// times, special formats, ranges and simple calculations. Runs in every new form script context
// before the document's own scripts.

function AFMakeNumber(value) {
    if (typeof value === "number") return value;
    var text = String(value).trim().replace(/,/g, ".");
    if (text === "" || isNaN(Number(text))) return null;
    return Number(text);
}

function AFMergeChange(event) {
    var value = String(event.value);
    if (event.willCommit) return value;
    var start = event.selStart >= 0 ? event.selStart : value.length;
    var end = event.selEnd >= 0 ? event.selEnd : value.length;
    return value.substring(0, start) + event.change + value.substring(end);
}

// sepStyle: 0 1,234.56  1 1234.56  2 1.234,56  3 1234,56; negStyle: 0 minus, 1 red minus,
// 2 parentheses, 3 red parentheses.
function AFNumber_Format(nDec, sepStyle, negStyle, currStyle, strCurrency, bCurrencyPrepend) {
    var number = AFMakeNumber(event.value);
    if (number === null) { event.value = ""; return; }
    var text = util.printf("%," + (sepStyle >= 0 && sepStyle <= 3 ? sepStyle : 0) + "." + (nDec || 0) + "f",
                           Math.abs(number));
    if (strCurrency) text = bCurrencyPrepend ? strCurrency + text : text + strCurrency;
    if (number < 0) text = negStyle === 2 || negStyle === 3 ? "(" + text + ")" : "-" + text;
    event.value = text;
}

function AFNumber_Keystroke(nDec, sepStyle) {
    var decimal = sepStyle === 2 || sepStyle === 3 ? "," : ".";
    if (event.willCommit) {
        if (String(event.value) !== "" && AFMakeNumber(event.value) === null) {
            app.alert(IDS_INVALID_VALUE);
            event.rc = false;
        }
        return;
    }
    var pattern = decimal === "," ? /^[+-]?[0-9]*,?[0-9]*$/ : /^[+-]?[0-9]*\.?[0-9]*$/;
    event.rc = pattern.test(AFMergeChange(event));
}

function AFPercent_Format(nDec, sepStyle) {
    var number = AFMakeNumber(event.value);
    if (number === null) { event.value = ""; return; }
    event.value = util.printf("%," + (sepStyle >= 0 && sepStyle <= 3 ? sepStyle : 0) + "." + (nDec || 0) + "f",
                              number * 100) + "%";
}

function AFPercent_Keystroke(nDec, sepStyle) {
    AFNumber_Keystroke(nDec, sepStyle);
}

var AFMonthNames = ["january", "february", "march", "april", "may", "june", "july", "august", "september",
                    "october", "november", "december"];

// Reads a date leniently, in UTC as util.printd prints it: the numbers of the text in the order
// the picture names day, month and year, a month also by its name; null when they make no date.
function AFParseDateEx(text, picture) {
    text = String(text);
    var order = [];
    picture.replace(/y+|m+|d+|H+|h+|M+|s+|t+/g, function (token) { order.push(token.charAt(0)); return token; });
    var numbers = text.match(/\d+/g) || [];
    var monthName = /[A-Za-z]{3,}/.exec(text);
    var now = new Date();
    var parts = { y: now.getUTCFullYear(), m: now.getUTCMonth() + 1, d: 1, H: 0, h: 0, M: 0, s: 0 };
    var next = 0;
    for (var i = 0; i < order.length; i++) {
        var key = order[i];
        if (key === "t") continue;
        if (key === "m" && monthName) {
            var found = -1;
            for (var n = 0; n < 12; n++)
                if (AFMonthNames[n].indexOf(monthName[0].toLowerCase()) === 0) found = n;
            if (found < 0) return null;
            parts.m = found + 1;
            continue;
        }
        if (next >= numbers.length) return null;
        parts[key] = Number(numbers[next++]);
    }
    if (next < numbers.length) return null;
    if (parts.y < 100) parts.y += parts.y < 50 ? 2000 : 1900;
    var hours = parts.H || parts.h;
    if (/pm/i.test(text) && hours < 12) hours += 12;
    var date = new Date(Date.UTC(parts.y, parts.m - 1, parts.d, hours, parts.M, parts.s));
    if (date.getUTCMonth() !== parts.m - 1 || date.getUTCDate() !== parts.d) return null;
    return date;
}

function AFDate_FormatEx(cFormat) {
    if (String(event.value) === "") return;
    var date = AFParseDateEx(event.value, cFormat);
    event.value = date ? util.printd(cFormat, date) : "";
}

function AFDate_KeystrokeEx(cFormat) {
    if (!event.willCommit || String(event.value) === "") return;
    if (!AFParseDateEx(event.value, cFormat)) {
        app.alert(IDS_INVALID_DATE + " " + (event.target ? event.target.name : "") + " " + IDS_INVALID_DATE2 + " " + cFormat);
        event.rc = false;
    }
}

var AFDateFormats = ["m/d", "m/d/yy", "mm/dd/yy", "mm/yy", "d-mmm", "d-mmm-yy", "dd-mmm-yy", "yy-mm-dd", "mmm-yy",
                     "mmmm-yy", "mmm d, yyyy", "mmmm d, yyyy", "m/d/yy h:MM tt", "m/d/yy HH:MM"];
function AFDate_Format(index) { AFDate_FormatEx(AFDateFormats[index] || AFDateFormats[0]); }
function AFDate_Keystroke(index) { AFDate_KeystrokeEx(AFDateFormats[index] || AFDateFormats[0]); }

var AFTimeFormats = ["HH:MM", "h:MM tt", "HH:MM:ss", "h:MM:ss tt"];
function AFTime_FormatEx(cFormat) { AFDate_FormatEx(cFormat); }
function AFTime_KeystrokeEx(cFormat) { AFDate_KeystrokeEx(cFormat); }
function AFTime_Format(index) { AFDate_FormatEx(AFTimeFormats[index] || AFTimeFormats[0]); }
function AFTime_Keystroke(index) { AFDate_KeystrokeEx(AFTimeFormats[index] || AFTimeFormats[0]); }

// 0 zip code, 1 zip+4, 2 phone number, 3 social security number.
var AFSpecialPatterns = [[5], [5, 4], [3, 3, 4], [3, 2, 4]];
var AFSpecialSeparators = ["", "-", "-", "-"];
function AFSpecial_Format(psf) {
    var digits = String(event.value).replace(/\D/g, "");
    var lengths = AFSpecialPatterns[psf];
    if (!lengths) return;
    if (psf === 2 && digits.length === 10) { event.value = "(" + digits.substr(0, 3) + ") " + digits.substr(3, 3) + "-" + digits.substr(6); return; }
    var parts = [], at = 0;
    for (var i = 0; i < lengths.length; i++) { parts.push(digits.substr(at, lengths[i])); at += lengths[i]; }
    event.value = parts.join(AFSpecialSeparators[psf]);
}

function AFSpecial_Keystroke(psf) {
    var lengths = AFSpecialPatterns[psf];
    if (!lengths) return;
    var total = lengths.reduce(function (sum, length) { return sum + length; }, 0);
    var value = event.willCommit ? String(event.value) : AFMergeChange(event);
    var digits = value.replace(/[^0-9]/g, "");
    if (/[^0-9 ()+.-]/.test(value) || digits.length > total) { event.rc = false; return; }
    if (event.willCommit && digits.length !== total && digits.length !== 0) {
        app.alert(IDS_INVALID_VALUE);
        event.rc = false;
    }
}

function AFRange_Validate(bGreaterThan, nGreaterThan, bLessThan, nLessThan) {
    if (String(event.value) === "") return;
    var number = AFMakeNumber(event.value);
    if (number === null) return;
    var message = "";
    if (bGreaterThan && bLessThan && (number < nGreaterThan || number > nLessThan))
        message = util.printf(IDS_GT_AND_LT, nGreaterThan, nLessThan);
    else if (bGreaterThan && !bLessThan && number < nGreaterThan)
        message = util.printf(IDS_GREATER_THAN, nGreaterThan);
    else if (bLessThan && !bGreaterThan && number > nLessThan)
        message = util.printf(IDS_LESS_THAN, nLessThan);
    if (message) {
        app.alert(message);
        event.rc = false;
    }
}

function AFSimple_Calculate(operation, names) {
    if (typeof names === "string") names = names.split(/\s*,\s*/);
    var result = operation === "PRD" ? 1 : 0;
    var count = 0;
    for (var i = 0; i < names.length; i++) {
        var field = getField(names[i]);
        if (!field) continue;
        var fields = field.getArray();
        for (var j = 0; j < fields.length; j++) {
            var number = AFMakeNumber(fields[j].value);
            if (number === null) number = 0;
            if (operation === "PRD") result *= number;
            else if (operation === "MIN") result = count === 0 ? number : Math.min(result, number);
            else if (operation === "MAX") result = count === 0 ? number : Math.max(result, number);
            else result += number;
            count++;
        }
    }
    if (operation === "AVG") result = count === 0 ? 0 : result / count;
    event.value = result;
}
