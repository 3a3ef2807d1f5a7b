// The platform side of scripts/nrbf-check.sh: writes each table entry with BinaryFormatter
// ("write DIR") or reads the files in DIR and compares them with the table ("read DIR").
// The table matches platform/nrbf/check/NrbfCheck.cpp entry by entry.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Linq;
using System.Runtime.Serialization.Formatters.Binary;
using Orvix.Kit.AbtestKit;

namespace Rating {

[Serializable]
public class StatisticPersistence {
    public int AppLaunches;
    public int TotalNumberOfGames;
    public int NbSamplePackLoaded;
    public string LastLaunchAppVersion;
}

}

static class Check {
    // A copy that is not the same string object, as when text comes from separate sources.
    static string Fresh(string s) { return new string(s.ToCharArray()); }

    static Dictionary<string, AbTestValue> AbTests(bool sharedKeys) {
        var d = new Dictionary<string, AbTestValue>();
        foreach (var v in new[] { new AbTestValue("pad_color", "A", false), new AbTestValue("tutorial", "B", true) }) {
            d[sharedKeys ? v.key : Fresh(v.key)] = v;
        }
        return d;
    }

    static Dictionary<string, float> Scores() {
        var d = new Dictionary<string, float>();
        d["lesson1"] = 0.5f;
        d["lesson2"] = 0.75f;
        d["lesson3"] = 1f;
        return d;
    }

    static readonly Dictionary<string, Func<object>> Table = new Dictionary<string, Func<object>> {
        { "string-root", () => "0f8fad5b-d9cb-469f-a165-70867728950e" },
        { "string-list-empty", () => new List<string>() },
        { "string-list", () => new List<string> { "Devevuz" } },
        { "string-list-five", () => new List<string> { "p1", "p2", "p3", "p4", "p5" } },
        { "string-list-null-item", () => new List<string> { "a", null, "b" } },
        { "float-dictionary", () => Scores() },
        { "int-dictionary", () => new Dictionary<string, int> { { "l1", 3 }, { "l2", -1 } } },
        { "abtest-dictionary-empty", () => new Dictionary<string, AbTestValue>() },
        { "abtest-dictionary", () => AbTests(false) },
        { "abtest-dictionary-shared-keys", () => AbTests(true) },
        { "statistics", () => new Rating.StatisticPersistence {
              AppLaunches = 3, TotalNumberOfGames = 7, NbSamplePackLoaded = -2, LastLaunchAppVersion = "1.4.0" } },
    };

    static string Describe(object o) {
        if (o == null) return "null";
        if (o is string s) return "\"" + s + "\"";
        if (o is float f) return f.ToString("R", CultureInfo.InvariantCulture);
        if (o is int i) return i.ToString(CultureInfo.InvariantCulture);
        if (o is bool b) return b ? "true" : "false";
        if (o is List<string> l) return "[" + string.Join(",", l.Select(Describe)) + "]";
        if (o is AbTestValue v) return "AbTestValue(" + Describe(v.key) + "," + Describe(v.variation) + "," + Describe(v.local) + ")";
        if (o is Rating.StatisticPersistence p) {
            return "Statistics(" + p.AppLaunches + "," + p.TotalNumberOfGames + "," + p.NbSamplePackLoaded + "," +
                   Describe(p.LastLaunchAppVersion) + ")";
        }
        if (o is System.Collections.IDictionary d) {
            var parts = new List<string>();
            foreach (System.Collections.DictionaryEntry e in d) parts.Add(Describe(e.Key) + ":" + Describe(e.Value));
            return "{" + string.Join(",", parts) + "}";
        }
        return "?" + o.GetType().FullName;
    }

    static int Main(string[] args) {
        if (args.Length != 2 || (args[0] != "write" && args[0] != "read")) {
            Console.Error.WriteLine("usage: Check.exe write|read DIR");
            return 2;
        }
        var formatter = new BinaryFormatter();
        int failures = 0;
        foreach (var entry in Table) {
            string path = Path.Combine(args[1], entry.Key + ".bin");
            if (args[0] == "write") {
                using (var file = File.Create(path)) formatter.Serialize(file, entry.Value());
                continue;
            }
            string want = Describe(entry.Value());
            string got;
            try {
                using (var file = File.OpenRead(path)) got = Describe(formatter.Deserialize(file));
            } catch (Exception e) {
                got = "error: " + e.Message;
            }
            bool ok = got == want;
            if (!ok) failures++;
            Console.WriteLine(entry.Key + ": " + (ok ? "ok " + got : "FAIL got " + got + ", want " + want));
        }
        return failures == 0 ? 0 : 1;
    }
}
