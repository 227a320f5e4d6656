SELECT * FROM (
select d.sigla "Destino", d.descricao "Descrição" 