/* Strings join with anything under "+" and compare byte by byte. */
name := "Vexo";
greeting := "Hello, " + name + "! " + 1 + 2;
[greeting, "B" < "a", "ab" < "abc", "x" == "x"]
