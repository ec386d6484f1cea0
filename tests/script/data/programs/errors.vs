// A failing statement gives an error value; the statements after it still run.
a := 1;
b := 1 / 0;
c := a + 1;
[a, c]
