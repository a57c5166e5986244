// Peer for the codec's tests, run under Mono: builds a table of values of every shape, writes it
// with BinaryFormatter, reads messages back and prints values in one canonical line each.
//   NrbfPeer.exe print        the table's lines
//   NrbfPeer.exe write FILE   the table as consecutive messages
//   NrbfPeer.exe read FILE    the lines of every message in FILE
using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

static class NrbfPeer {
  const BindingFlags Private = BindingFlags.NonPublic | BindingFlags.Instance;

  static float Bits(uint b) { return BitConverter.ToSingle(BitConverter.GetBytes(b), 0); }

  static void SetVersion(object list, int v) { list.GetType().GetField("_version", Private).SetValue(list, v); }

  static List<object> Table() {
    var t = new List<object>();
    t.Add(new List<int> { 1, -2, int.MinValue, int.MaxValue });
    var big = new List<int>(20); big.Add(7); big.Add(8); big.Add(9); big.RemoveAt(1); t.Add(big);
    var odd = new List<int>(); odd.Add(5); SetVersion(odd, 123456); t.Add(odd);
    t.Add(new List<bool> { true, false, true });
    var s = new List<string>(300);
    string longText = new string('w', 200);
    string kyiv = "Kyiv";
    s.Add(""); s.Add("Zürich"); s.Add(kyiv); s.Add(null); s.Add(kyiv); s.Add("城"); s.Add(longText); s.Add(null); s.Add(null);
    t.Add(s);
    t.Add(new List<float> { -0.0f, Bits(1), float.PositiveInfinity, float.NegativeInfinity, Bits(0x7fc00123), 0.1f, float.MaxValue });
    var shared = new List<int> { 3 };
    var empty = new List<int>();
    t.Add(new List<List<int>> { shared, empty, null, empty, new List<int>(), shared });
    var none = new List<float>();
    var lord = new List<float>(); for (int i = 0; i < 18; i++) lord.Add(i * 0.5f);
    t.Add(new List<List<float>> { lord, none, none, new List<float>() });
    var grants = new List<List<List<float>>>();
    for (int r = 0; r < 3; r++) {
      var rec = new List<List<float>>();
      for (int k = 0; k < 4; k++) rec.Add(new List<float> { k, 0.25f * r, -1, 0, 0, 2 });
      grants.Add(rec);
    }
    grants.Add(new List<List<float>>());
    t.Add(grants);
    var parts = new List<List<Dictionary<string, int>>>();
    var d1 = new Dictionary<string, int> { { "Helmet", 1 }, { "Shield", 0 }, { "Sword", 2 } };
    var d2 = new Dictionary<string, int> { { "Sword", 3 }, { "Bow", 1 } };
    var d3 = new Dictionary<string, int>(4);
    for (int p = 0; p < 3; p++)
      parts.Add(new List<Dictionary<string, int>> { d1, new Dictionary<string, int>(), d2, d3 });
    parts.Add(new List<Dictionary<string, int>>());
    parts.Add(null);
    t.Add(parts);
    var d = new Dictionary<string, int>();
    for (int i = 0; i < 20; i++) d.Add("key" + i, i * 7 - 30);
    d.Remove("key3");
    t.Add(d);
    t.Add(new Dictionary<string, int>());
    t.Add(new List<int>()); t.Add(new List<bool>()); t.Add(new List<string>()); t.Add(new List<float>());
    t.Add(new List<List<int>>()); t.Add(new List<List<float>>()); t.Add(new List<List<List<float>>>());
    t.Add(new List<List<Dictionary<string, int>>>());
    return t;
  }

  static string Hex(string s) {
    var sb = new StringBuilder("\"");
    foreach (byte b in Encoding.UTF8.GetBytes(s)) sb.Append(b.ToString("x2"));
    return sb.Append('"').ToString();
  }

  static string Item(object o) {
    if (o == null) return "~";
    if (o is int) return ((int)o).ToString();
    if (o is bool) return (bool)o ? "1" : "0";
    if (o is float) return BitConverter.ToUInt32(BitConverter.GetBytes((float)o), 0).ToString("x8");
    if (o is string) return Hex((string)o);
    if (o is Dictionary<string, int>) {
      var d = (Dictionary<string, int>)o;
      var buckets = (Array)d.GetType().GetField("_buckets", Private).GetValue(d);
      int version = (int)d.GetType().GetField("_version", Private).GetValue(d);
      var parts = new List<string>();
      foreach (var kv in d) parts.Add(Hex(kv.Key) + "=" + kv.Value);
      return "D(" + version + "," + (buckets == null ? 0 : buckets.Length) + ")[" + string.Join(",", parts) + "]";
    }
    var list = (System.Collections.IList)o;
    int ver = (int)o.GetType().GetField("_version", Private).GetValue(o);
    int cap = (int)o.GetType().GetProperty("Capacity").GetValue(o, null);
    var items = new List<string>();
    foreach (object e in list) items.Add(Item(e));
    return "L(" + cap + "," + ver + ")[" + string.Join(",", items) + "]";
  }

  static int Main(string[] args) {
    var bf = new BinaryFormatter();
    if (args.Length == 1 && args[0] == "print") {
      foreach (var o in Table()) Console.WriteLine(Item(o));
      return 0;
    }
    if (args.Length == 2 && args[0] == "write") {
      using (var f = File.Create(args[1]))
        foreach (var o in Table()) bf.Serialize(f, o);
      return 0;
    }
    if (args.Length == 2 && args[0] == "read") {
      try {
        using (var f = File.OpenRead(args[1]))
          while (f.Position < f.Length) Console.WriteLine(Item(bf.Deserialize(f)));
      } catch (Exception e) {
        Console.Error.WriteLine("NrbfPeer: " + e);
        return 1;
      }
      return 0;
    }
    Console.Error.WriteLine("usage: NrbfPeer.exe print | write FILE | read FILE");
    return 2;
  }
}
