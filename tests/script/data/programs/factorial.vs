// Recursion through a name of the enclosing scope.
fact := (n)=>{ n <= 1 ? {1} : {n * fact(n - 1)} };
fact(10)
