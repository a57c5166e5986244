// Peer for the save file's tests, run under Mono: reads a game save with BinaryFormatter and
// checks that its 19 objects are the collections the game means, prints their values, and
// writes the same values back as collections of its own making.
//   SavePeer.exe check FILE         the 19 objects' lines (exit 1 on a wrong type or count)
//   SavePeer.exe rewrite FILE OUT   the values rebuilt with new collections and Add, serialized
using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

static class SavePeer {
  const BindingFlags Private = BindingFlags.NonPublic | BindingFlags.Instance;

  static readonly Type[] Types = {
    typeof(List<int>), typeof(List<int>), typeof(List<int>), typeof(List<string>),
    typeof(List<List<int>>), typeof(List<int>), typeof(List<string>), typeof(List<List<float>>),
    typeof(List<int>), typeof(List<bool>), typeof(List<bool>), typeof(List<List<List<float>>>),
    typeof(List<int>), typeof(List<List<Dictionary<string, int>>>), typeof(List<int>),
    typeof(List<int>), typeof(List<int>), typeof(List<List<int>>), typeof(List<int>)};

  static string Hex(string s) {
    var sb = new StringBuilder("\"");
    foreach (byte b in Encoding.UTF8.GetBytes(s)) sb.Append(b.ToString("x2"));
    return sb.Append('"').ToString();
  }

  // One canonical line per value, as the codec's peer prints them.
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
    var list = (IList)o;
    int ver = (int)o.GetType().GetField("_version", Private).GetValue(o);
    int cap = (int)o.GetType().GetProperty("Capacity").GetValue(o, null);
    var items = new List<string>();
    foreach (object e in list) items.Add(Item(e));
    return "L(" + cap + "," + ver + ")[" + string.Join(",", items) + "]";
  }

  // A new collection of the same type holding copies of the entries, filled by Add.
  static object Rebuild(object o) {
    if (o == null || o is int || o is bool || o is float || o is string) return o;
    if (o is Dictionary<string, int>) {
      var d = new Dictionary<string, int>();
      foreach (var kv in (Dictionary<string, int>)o) d.Add(kv.Key, kv.Value);
      return d;
    }
    var copy = (IList)Activator.CreateInstance(o.GetType());
    foreach (object e in (IList)o) copy.Add(Rebuild(e));
    return copy;
  }

  static List<object> ReadAll(string file) {
    var bf = new BinaryFormatter();
    var all = new List<object>();
    using (var f = File.OpenRead(file))
      while (f.Position < f.Length) all.Add(bf.Deserialize(f));
    return all;
  }

  static int Main(string[] args) {
    try {
      if (args.Length == 2 && args[0] == "check") {
        var all = ReadAll(args[1]);
        if (all.Count != Types.Length) {
          Console.Error.WriteLine("SavePeer: " + all.Count + " objects instead of " + Types.Length);
          return 1;
        }
        for (int i = 0; i < all.Count; i++)
          if (all[i] == null || all[i].GetType() != Types[i]) {
            Console.Error.WriteLine("SavePeer: object " + (i + 1) + " is " + (all[i] == null ? "null" : all[i].GetType().ToString()) +
                                    " instead of " + Types[i]);
            return 1;
          }
        foreach (var o in all) Console.WriteLine(Item(o));
        return 0;
      }
      if (args.Length == 3 && args[0] == "rewrite") {
        var bf = new BinaryFormatter();
        var all = ReadAll(args[1]);
        using (var f = File.Create(args[2]))
          foreach (var o in all) bf.Serialize(f, Rebuild(o));
        return 0;
      }
    } catch (Exception e) {
      Console.Error.WriteLine("SavePeer: " + e);
      return 1;
    }
    Console.Error.WriteLine("usage: SavePeer.exe check FILE | rewrite FILE OUT");
    return 2;
  }
}
