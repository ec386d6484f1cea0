fib := (n)=>{ n < 2 ? {n} : {fib(n - 1) + fib(n - 2)} };
[fib(0), fib(1), fib(10), fib(15)]
