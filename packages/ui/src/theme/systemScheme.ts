import { useSyncExternalStore } from "react";

const DARK_QUERY = "(prefers-color-scheme: dark)";

function darkQuery(): MediaQueryList | null {
  return typeof globalThis.matchMedia === "function" ? globalThis.matchMedia(DARK_QUERY) : null;
}

function subscribe(onChange: () => void): () => void {
  const query = darkQuery();
  if (!query) return () => undefined;
  query.addEventListener("change", onChange);
  return () => query.removeEventListener("change", onChange);
}

function currentScheme(): "light" | "dark" {
  return darkQuery()?.matches ? "dark" : "light";
}

/** The operating system's colour scheme, followed live. */
export function useSystemColorScheme(): "light" | "dark" {
  return useSyncExternalStore(subscribe, currentScheme, () => "light");
}
