; A stand-in for GORVO.EXE in the DOS end-to-end test, assembled with nasm (-f bin) and run by
; DOSBox as a .COM image under the name GORVO.EXE. Started by DOS on the command line that LORD's
; list holds, it writes RESULT.TXT beside itself:
;   RAN                  it was started
;   TAIL= *              its command tail as DOS passed it
;   LORD=D:\LORD\LORD.EXE  the first line of the GORVO.CFG beside it, then LORD.EXE
;   OPEN=OK              that name opens under DOS (OPEN=FAILED when not; CFG=MISSING without
;                        a GORVO.CFG)
        cpu 8086
        org 100h

start:
        cld
        ; The program's own path follows its environment: the strings, a second zero, a count.
        mov es, [2Ch]
        xor di, di
.find_end:
        cmp word [es:di], 0
        je .found_end
        inc di
        jmp .find_end
.found_end:
        add di, 4
        mov si, di
        mov di, path
        mov bx, path            ; just past the last backslash: where the directory ends
.copy_path:
        mov al, [es:si]
        inc si
        mov [di], al
        inc di
        cmp al, '\'
        jne .not_separator
        mov bx, di
.not_separator:
        or al, al
        jnz .copy_path
        push ds
        pop es
        mov [directory_end], bx

        mov si, result_name
        call name_in_directory
        mov ah, 3Ch             ; create RESULT.TXT
        xor cx, cx
        mov dx, path
        int 21h
        jc failed
        mov [result], ax
        mov dx, ran_text
        call write_text
        mov dx, tail_text
        call write_text
        mov cl, [80h]           ; the command tail: its length, then the text
        xor ch, ch
        mov dx, 81h
        call write_bytes
        mov dx, line_end
        call write_text

        mov si, config_name
        call name_in_directory
        mov ax, 3D00h           ; open GORVO.CFG for reading
        mov dx, path
        int 21h
        jc no_config
        mov bx, ax
        mov ah, 3Fh
        mov cx, 255
        mov dx, line
        int 21h
        jnc .read
        xor ax, ax
.read:
        mov cx, ax
        mov ah, 3Eh
        int 21h
        mov di, line            ; the first line ends at CR, LF, Ctrl-Z or the end read
        add cx, di
.scan:
        cmp di, cx
        je .line_found
        mov al, [di]
        cmp al, 13
        je .line_found
        cmp al, 10
        je .line_found
        cmp al, 26
        je .line_found
        inc di
        jmp .scan
.line_found:
        mov si, lord_name
.append:
        lodsb
        stosb
        or al, al
        jnz .append
        mov dx, lord_text
        call write_text
        mov dx, line
        call write_text
        mov dx, line_end
        call write_text
        mov ax, 3D00h           ; open that LORD.EXE
        mov dx, line
        int 21h
        jc .not_opened
        mov bx, ax
        mov ah, 3Eh
        int 21h
        mov dx, opened_text
        call write_text
        jmp done
.not_opened:
        mov dx, not_opened_text
        call write_text
        jmp done
no_config:
        mov dx, no_config_text
        call write_text
done:
        mov bx, [result]
        mov ah, 3Eh
        int 21h
        mov ax, 4C00h
        int 21h
failed:
        mov ax, 4C01h
        int 21h

; The directory of the program's path followed by the zero-ended name at si, at path.
name_in_directory:
        mov di, [directory_end]
.copy:
        lodsb
        stosb
        or al, al
        jnz .copy
        ret

; Writes the zero-ended text at dx to RESULT.TXT.
write_text:
        mov di, dx
        xor cx, cx
.length:
        cmp byte [di], 0
        je write_bytes
        inc di
        inc cx
        jmp .length
; Writes cx bytes from dx to RESULT.TXT.
write_bytes:
        jcxz .nothing           ; a write of nothing would cut the file there
        mov bx, [result]
        mov ah, 40h
        int 21h
.nothing:
        ret

ran_text        db 'RAN', 13, 10, 0
tail_text       db 'TAIL=', 0
lord_text       db 'LORD=', 0
opened_text     db 'OPEN=OK', 13, 10, 0
not_opened_text db 'OPEN=FAILED', 13, 10, 0
no_config_text  db 'CFG=MISSING', 13, 10, 0
line_end        db 13, 10, 0
result_name     db 'RESULT.TXT', 0
config_name     db 'GORVO.CFG', 0
lord_name       db 'LORD.EXE', 0
result          dw 0
directory_end   dw 0
path            times 160 db 0
line            times 300 db 0
