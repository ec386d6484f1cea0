// "=" finds the variable through the enclosing scopes; ":=" declares in the scope itself.
k := 0;
loop := (n)=>{ n > 0 ? {k = k + n; loop(n - 1)} : {k} };
loop(20)
