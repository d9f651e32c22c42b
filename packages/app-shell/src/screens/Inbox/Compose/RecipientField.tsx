import { forwardRef, useEffect, useImperativeHandle, useRef, useState, type KeyboardEvent } from "react";

import { useTheme } from "@corvanta/ui/theme";

import type { ComposeStyles } from "./composeStyles";
import {
  applySuggestion,
  initialsOf,
  recipientTokenAt,
  SUGGESTION_DEBOUNCE_MS,
  suggestRecipients,
  type RecipientSuggestion,
  type RecipientToken,
} from "./recipientAutocomplete";

interface RecipientFieldProps {
  styles: ComposeStyles;
  label: string;
  value: string;
  onChange: (value: string) => void;
}

export interface RecipientFieldHandle {
  focus(): void;
}

interface Lookup {
  token: RecipientToken;
  pending: boolean;
  found: RecipientSuggestion[];
}

/** A recipient line: comma-separated addresses, with contacts offered for the one being typed. */
export const RecipientField = forwardRef<RecipientFieldHandle, RecipientFieldProps>(function RecipientField(
  { styles, label, value, onChange },
  ref,
) {
  const { colors } = useTheme();
  const input = useRef<HTMLInputElement>(null);
  const [focused, setFocused] = useState(false);
  const [dismissed, setDismissed] = useState(false);
  const [highlight, setHighlight] = useState(0);
  const [caret, setCaret] = useState(0);
  const [lookup, setLookup] = useState<Lookup | null>(null);
  useImperativeHandle(ref, () => ({ focus: () => input.current?.focus() }), []);

  const token = recipientTokenAt(value, caret);
  const active = focused && !dismissed && token.text.trim() !== "";
  useEffect(() => {
    if (!active) return undefined;
    let live = true;
    const query = token.text.trim();
    setLookup((previous) => ({ token, pending: true, found: previous?.found ?? [] }));
    const timer = setTimeout(() => {
      void suggestRecipients(query).then((found) => {
        if (live) setLookup({ token, pending: false, found });
      });
    }, SUGGESTION_DEBOUNCE_MS);
    return () => {
      live = false;
      clearTimeout(timer);
    };
    // The lookup follows the typed token only.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [active, token.text, token.start]);

  const shown = active && lookup ? lookup : null;
  const suggestions = shown?.found ?? [];
  const pick = (suggestion: RecipientSuggestion, using: RecipientToken) => {
    const picked = applySuggestion(value, using, suggestion);
    onChange(picked.value);
    setCaret(picked.caret);
    setDismissed(true);
    requestAnimationFrame(() => input.current?.setSelectionRange(picked.caret, picked.caret));
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (!shown || suggestions.length === 0) {
      if (event.key === "Escape" && shown) setDismissed(true);
      return;
    }
    const chosen = suggestions[Math.min(highlight, suggestions.length - 1)];
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      const step = event.key === "ArrowDown" ? 1 : -1;
      setHighlight((current) => Math.max(0, Math.min(suggestions.length - 1, current + step)));
    } else if ((event.key === "Enter" || event.key === "Tab") && chosen) {
      if (event.key === "Enter") event.preventDefault();
      pick(chosen, token);
    } else if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      setDismissed(true);
    }
  };

  return (
    <div style={{ position: "relative", flex: 1, minWidth: 0, display: "flex" }}>
      <input
        ref={input}
        aria-label={label}
        placeholder={label}
        value={value}
        role="combobox"
        aria-expanded={suggestions.length > 0 || shown?.pending === true}
        aria-autocomplete="list"
        autoComplete="off"
        spellCheck={false}
        onChange={(event) => {
          onChange(event.target.value);
          setCaret(event.target.selectionStart ?? event.target.value.length);
          setHighlight(0);
          setDismissed(false);
        }}
        onSelect={(event) => setCaret(event.currentTarget.selectionStart ?? 0)}
        onFocus={() => setFocused(true)}
        onBlur={(event) => {
          setFocused(false);
          const tidy = event.target.value.replace(/[\s,]+$/, "");
          if (tidy !== event.target.value) onChange(tidy);
        }}
        onKeyDown={onKeyDown}
        style={styles.field}
      />
      {shown && (suggestions.length > 0 || shown.pending) && (
        <ul
          role="listbox"
          aria-label={`Suggestions for ${label}`}
          style={{
            ...styles.card,
            top: "calc(100% + 4px)",
            left: 0,
            minWidth: "max(100%, 280px)",
            margin: 0,
            listStyle: "none",
          }}
        >
          {suggestions.length === 0 ? (
            <li style={{ padding: "6px 10px", color: colors.text3 }}>Searching…</li>
          ) : (
            suggestions.map((suggestion, index) => (
              <li
                key={suggestion.email}
                role="option"
                aria-selected={index === highlight}
                aria-label={suggestion.name ? `${suggestion.name}, ${suggestion.email}` : suggestion.email}
                onPointerEnter={() => setHighlight(index)}
                onPointerDown={(event) => {
                  // The token that opened the list, even if the field reports another caret meanwhile.
                  event.preventDefault();
                  pick(suggestion, shown.token);
                }}
                style={{
                  display: "flex",
                  alignItems: "center",
                  gap: 8,
                  padding: "4px 8px",
                  borderRadius: 6,
                  background: index === highlight ? colors.hover : "transparent",
                  cursor: "pointer",
                }}
              >
                {suggestion.photoUri ? (
                  <img src={suggestion.photoUri} alt="" width={28} height={28} style={{ borderRadius: 14 }} />
                ) : (
                  <span
                    aria-hidden="true"
                    style={{
                      width: 28,
                      height: 28,
                      borderRadius: 14,
                      display: "flex",
                      alignItems: "center",
                      justifyContent: "center",
                      background: colors.accentSoft,
                      color: colors.accent,
                      fontSize: 12,
                    }}
                  >
                    {initialsOf(suggestion.name)}
                  </span>
                )}
                {suggestion.name && <span>{suggestion.name}</span>}
                <span style={{ color: colors.text3 }}>{suggestion.email}</span>
              </li>
            ))
          )}
        </ul>
      )}
    </div>
  );
});
